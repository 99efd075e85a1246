/*
 * Manages one facility on behalf of its supplier: it shows a spinner until the facility is loaded,
 * then lists of staff and departments, and of wards for a hospital. The floating button opens a
 * builder sheet whose rows lead to the form sheets. A form sends a JSON payload to the notifier
 * and closes without waiting; the result comes back through onState, which shows new messages and
 * logins and has render rebuild the lists. previous_ keeps the last state seen, so that each
 * message or login is shown only when it changes.
 */
#include "features/partners/ui/turnkey_proxy_screen.h"

#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/ui_language.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/turnkey_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/turnkey_proxy_texts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>
#include <vector>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace pt = turnkey_proxy_texts;

const QColor kProxyNavy(0x07, 0x1B, 0x36);
const QColor kProxyGreen(0x16, 0xC6, 0x0C);
const QColor kProxyBlue(0x00, 0x88, 0xFE);
const QColor kProxyRed(0xF4, 0x43, 0x36);
const QColor kProxyAmber(0xFF, 0xC1, 0x07);
const QColor kProxyIndigo(0x3F, 0x51, 0xB5);
const QColor kProxySky(0xE0, 0xF2, 0xFE);
const QColor kProxyPaleBlue(0xDB, 0xEA, 0xFE);

// The roles the hiring form offers, in order; it starts on the receptionist.
struct ProxyRole {
  // The label is shown in the box; the value is what the payload sends as "role".
  const Bilingual* label;
  const char16_t* value;
};
const ProxyRole kProxyRoles[] = {
    {&pt::roleDoctor, u"doctor"},
    {&pt::roleNurse, u"nurse"},
    {&pt::roleReceptionist, u"receptionist"},
    {&pt::roleCashier, u"cashier"},
};
// An index into kProxyRoles, so it has to follow any reordering of that table.
constexpr int kProxyStartRole = 2;

// A whole number as typed, or `fallback` when the text is none.
long long proxyWholeOr(const QString& text, long long fallback) {
  // " 12 " gives 12; an empty text, "12.5" or a number too large for the type gives the fallback.
  bool ok = false;
  const long long value = text.trimmed().toLongLong(&ok);
  return ok ? value : fallback;
}

// Starts a write (or a chat) that nobody waits for.
void proxyStart(QCoro::Task<bool> task) {
  // The task is moved into the coroutine's parameter, which keeps it alive until it ends. Its bool
  // is dropped: the outcome of a write reaches the screen through the notifier's state.
  fireAndForget([](QCoro::Task<bool> running) -> QCoro::Task<> {
    co_await std::move(running);
  }(std::move(task)));
}

double proxyNumberOr(const QString& text, double fallback) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : fallback;
}

QLabel* proxyLabel(const QString& objectName, const QString& text, const QFont& font,
                   const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  // Long names wrap instead of widening the card; a caller that needs a single line turns this off
  // again.
  label->setWordWrap(true);
  label->setFont(font);
  setTextColor(label, colour);
  // English and Arabic names line up at the start of the row alike.
  label->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);
  return label;
}

// A card with one list row: the avatar, a title and subtitle, a trailing
// widget.
AppCard* proxyRowCard(const QString& objectName, RoundIconBadge* avatar, const QString& title,
                      const QString& subtitle, QWidget* trailing) {
  // The avatar and the trailing widget arrive without a parent and are adopted here, so callers
  // must not reuse or delete them.
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(16);
  avatar->setParent(content);
  row->addWidget(avatar, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const Theme& theme = currentTheme();
  texts->addWidget(proxyLabel(u"rowTitle"_s, title, interfaceFont(15, QFont::Bold),
                              theme.colors.onSurface, content));
  // Null and not merely empty: departments pass QString() to leave the line out, while an empty
  // text that is not null still gets its label.
  if (!subtitle.isNull()) {
    texts->addWidget(
        proxyLabel(u"rowSubtitle"_s, subtitle, interfaceFont(13), theme.colors.subdued, content));
  }
  row->addLayout(texts, 1);
  // Wards pass nullptr here and end with the texts.
  if (trailing) {
    trailing->setParent(content);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
  }
  auto* card = new AppCard(content);
  card->setObjectName(objectName);
  return card;
}

// --- the forms ---------------------------------------------------------------------

// A form sheet's page: white, 24 px in at the sides and top, the title.
QWidget* proxyFormPage(const QString& objectName, const Bilingual& title, QVBoxLayout*& column) {
  // Returns the page without a parent and hands its layout back through `column`, to which the
  // caller adds fields and finally the button.
  auto* page = new QWidget;
  page->setObjectName(objectName);
  // Set explicitly, since the page has no parent to take a direction from while it is being built.
  page->setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
  column = new QVBoxLayout(page);
  // No bottom margin: proxyFormButton adds the closing space itself.
  column->setContentsMargins(24, 24, 24, 0);
  column->setSpacing(0);
  column->addWidget(proxyLabel(objectName + u"Title"_s, inUiLanguage(title),
                               interfaceFont(18, QFont::Bold), QColor(0x1F, 0x29, 0x37), page));
  column->addSpacing(16);
  return page;
}

// An outlined field with its label above it.
QLineEdit* proxyField(QWidget* page, QBoxLayout* into, const QString& objectName,
                      const Bilingual& label, const QString& start) {
  // Caption and field sit in one box, so the same helper serves a vertical column and a row of two
  // fields side by side. The caller keeps the returned field and reads its text on submit.
  auto* box = new QWidget(page);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = proxyLabel(objectName + u"Label"_s, inUiLanguage(label), interfaceFont(13),
                             QColor(0x4B, 0x55, 0x63), box);
  column->addWidget(caption);
  auto* field = new QLineEdit(start, box);
  field->setObjectName(objectName);
  // The caption is a separate label, so the field needs its own name for screen readers.
  field->setAccessibleName(inUiLanguage(label));
  field->setMinimumHeight(44);
  // The colours are fixed and not taken from the theme, because the form sheets are white in every
  // theme.
  field->setStyleSheet(
      u"QLineEdit { background: white; color: #111827; border: 1px solid #9CA3AF;"
      u" border-radius: 8px; padding: 0 10px; }"
      u"QLineEdit:focus { border: 2px solid %1; }"_s.arg(kProxyBlue.name()));
  column->addWidget(field);
  into->addWidget(box);
  return field;
}

// The form's button: full width, 50 high, after a 24 px gap, 20 px above
// the sheet's end.
TintedButton* proxyFormButton(QWidget* page, QVBoxLayout* column, const QString& objectName,
                              const QString& icon, const Bilingual& label, const QColor& fill) {
  // Call this last: it ends the form with its own spacing. The button does nothing until the
  // caller connects it.
  column->addSpacing(24);
  auto* button = new TintedButton(fill, page);
  button->setObjectName(objectName);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setText(inUiLanguage(label));
  button->setFont(interfaceFont(15, QFont::Bold));
  button->setRadius(12);
  button->setFixedHeight(50);
  column->addWidget(button);
  column->addSpacing(20);
  return button;
}

SheetOptions proxyFormOptions() {
  SheetOptions options;
  options.scrollControlled = true;
  // The fixed dark text colours of the forms rely on this white ground.
  options.color = QColor(Qt::white);
  return options;
}

}  // namespace

QString staffCredentialsMessage(const ProvisionedCredentials& credentials) {
  // Always Arabic, whatever the interface speaks, and the text contains the password in plain
  // form: do not log it or show it in a message.
  return u"مرحباً "_s + credentials.name + u"، تم توظيفك وإعداد حسابك بنجاح.\n\nالمستخدم: "_s +
         credentials.username + u"\nالمرور: "_s + credentials.password;
}

// Builds both pages, then takes the current state, connects, draws once and starts loading after
// the first frame. Without a given notifier it watches the shared one. As notifier_ is read here
// without a test, it must be alive during construction.
TurnkeyProxyScreen::TurnkeyProxyScreen(Router& router, QString facilityId,
                                       TurnkeyNotifier* notifier, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &turnkeyProvider().watch(this)),
      facilityId_(std::move(facilityId)) {
  setObjectName(u"turnkeyProxyScreen"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  body_ = new QStackedWidget(this);
  outer->addWidget(body_);

  // The page shown while there is no facility to draw; render switches between it and content_.
  spinnerPage_ = new QWidget(body_);
  spinnerPage_->setObjectName(u"proxySpinnerPage"_s);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
  spinnerLayout->addWidget(new ProgressSpinner(currentTheme().colors.primary, 36, spinnerPage_), 0,
                           Qt::AlignCenter);
  body_->addWidget(spinnerPage_);

  content_ = new QWidget(body_);
  content_->setObjectName(u"proxyContent"_s);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto [bar, barRow] = makeColouredAppBar(u"proxyAppBar"_s, kProxyNavy, content_);
  barRow->setSpacing(4);
  // Created only if there is somewhere to go back to at this moment; the choice is not revisited
  // later.
  if (router.canPop()) {
    QToolButton* back = makeAppBarButton(u"backButton"_s, 22, bar);
    back->setIcon(materialIcon(isArabicUi() ? u"arrow_forward" : u"arrow_back", Qt::white));
    back->setToolTip(inUiLanguage(pt::back));
    connect(back, &QToolButton::clicked, this, [this] {
      // The router is held through a QPointer, as it may be gone before the screen.
      if (router_) router_->pop();
    });
    barRow->addWidget(back);
  }
  title_ = makeAppBarTitle(u"proxyTitle"_s, bar);
  barRow->addWidget(title_, 1);
  column->addWidget(bar);

  auto* strip = new QWidget(content_);
  strip->setObjectName(u"proxyTabStrip"_s);
  strip->setAttribute(Qt::WA_StyledBackground);
  // The selector names the strip, so the navy background is not inherited by the tab bar inside
  // it.
  strip->setStyleSheet(u"#proxyTabStrip { background: %1; }"_s.arg(kProxyNavy.name()));
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabBar(strip);
  tabs_->setObjectName(u"proxyTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::Bold));
  tabs_->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,153); border: none;"
      u" border-bottom: 3px solid transparent; padding: 12px 16px; }"
      u"QTabBar::tab:selected { color: white; border-bottom: 3px solid %1; }"_s.arg(
          kProxyAmber.name()));
  stripRow->addWidget(tabs_);
  column->addWidget(strip);

  views_ = new QStackedWidget(content_);
  views_->setObjectName(u"proxyTabViews"_s);
  // The 96 px at the bottom let the last card scroll clear of the floating button, which is 52
  // high.
  const QMargins inset(16, 16, 16, 96);
  // The pages must be added in the order of the labels in setTabCount: staff, departments, wards.
  // Each call also sets the list layout that render fills.
  views_->addWidget(scrollingListPage(staffList_, u"proxyStaffList"_s, inset, 10));
  views_->addWidget(scrollingListPage(departmentList_, u"proxyDepartmentList"_s, inset, 10));
  views_->addWidget(scrollingListPage(wardList_, u"proxyWardList"_s, inset, 10));
  column->addWidget(views_, 1);
  connect(tabs_, &QTabBar::currentChanged, views_, [this](int index) {
    // QTabBar reports -1 when it has no tab left; the stack then keeps its page.
    if (index >= 0) views_->setCurrentIndex(index);
  });
  body_->addWidget(content_);

  // A child of content_ that is in no layout, so it floats over the lists. Its size and place come
  // from placeFloatingButton alone.
  build_ = new TintedButton(kProxyNavy, content_);
  build_->setObjectName(u"buildInfrastructureButton"_s);
  build_->setIcon(materialIcon(u"add", Qt::white));
  build_->setText(inUiLanguage(pt::buildInfrastructure));
  build_->setFont(interfaceFont(15, QFont::Bold));
  build_->setRadius(16);
  connect(build_, &QPushButton::clicked, this, &TurnkeyProxyScreen::openInfrastructureBuilderSheet);

  // Taken before connecting: a message or login already in the state when the screen opens counts
  // as seen and is not shown. For the same reason the first drawing calls render and not onState.
  previous_ = notifier_->state();
  connect(notifier_, &TurnkeyNotifier::stateChanged, this, &TurnkeyProxyScreen::onState);
  render(previous_);
  // The id is copied and the notifier tested, so the callback does not depend on this screen's
  // members.
  runAfterFirstFrame(this, [notifier = notifier_, id = facilityId_] {
    if (notifier) fireAndForget(notifier->loadFacility(id));
  });
}

bool TurnkeyProxyScreen::showsSpinner() const {
  return body_->currentWidget() == spinnerPage_;
}

// Index 2 returns the ward page even when the facility is no hospital and has no tab for it;
// outside 0 to 2 the result is null.
QWidget* TurnkeyProxyScreen::tabView(int index) const {
  return views_->widget(index);
}

bool TurnkeyProxyScreen::isHospital() const {
  // False until a facility is loaded, and also once the notifier is gone.
  return notifier_ && notifier_->state().facility && notifier_->state().facility->isHospital();
}

bool TurnkeyProxyScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize)
    placeFloatingButton(build_, QSize(build_->sizeHint().width() + 16, 52));
  return QWidget::eventFilter(watched, event);
}

void TurnkeyProxyScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // No layout holds the button, so Qt does not move it when the direction flips.
  if (event->type() == QEvent::LayoutDirectionChange)
    placeFloatingButton(build_, QSize(build_->sizeHint().width() + 16, 52));
}

void TurnkeyProxyScreen::onState(const TurnkeyState& state) {
  // previous_ is updated before anything is shown. If showing a dialog or message leads to another
  // state change, that one is compared with this state and does not show the same thing twice.
  const TurnkeyState previous = std::exchange(previous_, state);
  // Each new login and text is shown once; the texts are cleared after this
  // change has reached every screen that watches the notifier.
  if (state.issuedCredentials && state.issuedCredentials != previous.issuedCredentials)
    showStaffCredentialsDialog(*state.issuedCredentials);
  bool shown = false;
  // A state that changes in some other field still carries the old text; the comparison keeps it
  // from being shown again.
  if (state.successMessage && state.successMessage != previous.successMessage) {
    showMessage(this, successMessage(*state.successMessage));
    shown = true;
  }
  if (state.errorMessage && state.errorMessage != previous.errorMessage) {
    showErrorMessage(this, *state.errorMessage);
    shown = true;
  }
  if (shown) {
    // Clearing brings another state change, which holds no texts and so shows nothing. After it
    // the same text counts as new again, so two equal failures in a row are both reported. With
    // the notifier as context, the call is dropped if the notifier is destroyed first.
    QTimer::singleShot(0, notifier_, [n = notifier_] {
      if (n) n->clearMessages();
    });
  }
  // Lists are redrawn on each change, whether or not a message was shown.
  render(state);
}

void TurnkeyProxyScreen::setTabCount(int count) {
  // A new set of tabs, on the first.
  const QSignalBlocker blocker(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  // In the order of the pages in views_. A count of 2 leaves out the last label, so wards must
  // stay at the end.
  const Bilingual* labels[] = {&pt::tabStaff, &pt::tabDepartments, &pt::tabWards};
  // "&" would mark a mnemonic in a tab's text.
  for (int i = 0; i < count; ++i) tabs_->addTab(inUiLanguage(*labels[i]).replace(u'&', u"&&"_s));
  tabs_->setCurrentIndex(0);
  // The blocked signals do not reach the stack, so it is reset by hand along with the bar.
  views_->setCurrentIndex(0);
}

// Draws the whole screen from one state. The lists are emptied and built again each time, so no
// card may be kept by a pointer between calls.
void TurnkeyProxyScreen::render(const TurnkeyState& state) {
  // A reload also brings the spinner back; the old lists stay untouched behind it until the new
  // state arrives.
  if (state.isLoading || !state.facility) {
    body_->setCurrentWidget(spinnerPage_);
    return;
  }
  const ManagedFacility& facility = *state.facility;
  const int count = facility.isHospital() ? 3 : 2;
  // Only a different count resets the tabs, so reloading a hospital (3 and 3) keeps the selected
  // tab. The first drawing goes from 0 to 2 or 3.
  if (tabs_->count() != count) setTabCount(count);
  title_->setText(inUiLanguage(pt::titlePrefix) + facility.name);

  clearLayout(staffList_);
  for (const ProxyStaffMember& member : state.staff) {
    const QColor colour = member.isActive ? kProxyGreen : kProxyRed;
    // Both fills are about a tenth opaque: the red's alpha of 26 out of 255 matches the 0.1 given
    // for the green.
    const QColor fill = member.isActive ? withOpacity(kProxyGreen, 0.1) : [] {
      QColor c = kProxyRed;
      c.setAlpha(26);
      return c;
    }();
    // Made without a parent; proxyRowCard puts it into the card.
    auto* avatar = new RoundIconBadge(u"person"_s, colour, fill, 40, 22, nullptr);
    avatar->setObjectName(u"staffAvatar"_s);
    const QString statusIcon = member.isActive ? u"check_circle"_s : u"cancel"_s;
    auto* status = new QLabel;
    status->setObjectName(u"staffStatus"_s);
    // A pixmap does not tell which icon it shows, so the name and colour are kept as properties.
    status->setProperty("iconName", statusIcon);
    status->setProperty("iconColour", colour);
    status->setPixmap(materialIconPixmap(statusIcon, colour, 24, devicePixelRatioF()));
    staffList_->addWidget(proxyRowCard(u"staffCard"_s, avatar, member.fullName,
                                       member.roleDisplay + u" • "_s + member.phone, status));
  }
  // Takes up the spare height below the cards, so a short list stays at the top and does not
  // spread out.
  staffList_->addStretch(1);

  clearLayout(departmentList_);
  for (const ProxyDepartment& department : state.departments) {
    auto* avatar = new RoundIconBadge(u"domain"_s, kProxyGreen, kProxySky, 40, 22, nullptr);
    auto* code = proxyLabel(u"departmentCode"_s, department.code, interfaceFont(14, QFont::Bold),
                            kProxyIndigo, nullptr);
    // proxyLabel turns wrapping on; here it would let the code break over several lines beside the
    // name.
    code->setWordWrap(false);
    departmentList_->addWidget(
        proxyRowCard(u"departmentCard"_s, avatar, department.name, QString(), code));
  }
  departmentList_->addStretch(1);

  // Emptied for each kind of facility, but filled only for a hospital.
  clearLayout(wardList_);
  if (facility.isHospital()) {
    for (const ProxyWard& ward : state.wards) {
      auto* avatar = new RoundIconBadge(u"bed"_s, kProxyBlue, kProxyPaleBlue, 40, 22, nullptr);
      // Nothing is put between the number and the words, so the text has to bring its own space.
      wardList_->addWidget(
          proxyRowCard(u"wardCard"_s, avatar, ward.name,
                       QString::number(ward.totalBeds) + inUiLanguage(pt::bedsGenerated), nullptr));
    }
  }
  wardList_->addStretch(1);

  body_->setCurrentWidget(content_);
  // Keeps the button above the pages, which are its siblings inside content_.
  build_->raise();
  // A button whose size hint is 200 wide becomes 216 by 52.
  placeFloatingButton(build_, QSize(build_->sizeHint().width() + 16, 52));
}

// --- the builder -------------------------------------------------------------------

void TurnkeyProxyScreen::openInfrastructureBuilderSheet() {
  // Builds the menu behind the floating button: a row for each thing that can be added, which
  // closes this sheet and opens the matching form.
  const Theme& theme = currentTheme();
  auto* page = new QWidget;
  page->setObjectName(u"infrastructureBuilder"_s);
  page->setAttribute(Qt::WA_StyledBackground);
  // The selector limits the fill and the rounded corners to the page itself, so the rows on it
  // keep their own look.
  page->setStyleSheet(
      u"#infrastructureBuilder { background: %1; border-top-left-radius: 24px;"
      u" border-top-right-radius: 24px; }"_s.arg(theme.colors.surface.name()));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  column->addWidget(proxyLabel(u"builderTitle"_s, inUiLanguage(pt::builderTitle),
                               interfaceFont(18, QFont::Bold), theme.colors.onSurface, page));
  column->addSpacing(16);

  // One line of the menu. `open` is a member function pointer, so a new kind of entry needs only
  // another row in the table below.
  struct BuilderRow {
    const char16_t* objectName;
    const Bilingual* title;
    const Bilingual* hint;
    const char16_t* icon;
    QColor fill;
    void (TurnkeyProxyScreen::*open)();
  };
  std::vector<BuilderRow> rows = {
      {u"builderHireRow", &pt::builderHire, &pt::builderHireHint, u"person_add", kProxyNavy,
       &TurnkeyProxyScreen::openHireStaffSheet},
      {u"builderDepartmentRow", &pt::builderDepartment, &pt::builderDepartmentHint, u"domain_add",
       kProxyGreen, &TurnkeyProxyScreen::openDepartmentSheet},
  };
  // The same test that gives the ward tab in render, so the menu offers wards only where they can
  // be seen. It is made when the sheet opens.
  if (isHospital()) {
    rows.push_back({u"builderWardRow", &pt::builderWard, &pt::builderWardHint, u"bed", kProxyBlue,
                    &TurnkeyProxyScreen::openWardGeneratorSheet});
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BuilderRow& entry = rows[i];
    // Dividers go between rows, so the first one gets none.
    if (i > 0) {
      auto* divider = new QFrame(page);
      divider->setFrameShape(QFrame::HLine);
      divider->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name()));
      column->addWidget(divider);
    }
    auto* row = new QPushButton(page);
    row->setObjectName(QString::fromUtf16(entry.objectName));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // A push button sizes itself by its own text and icon and not by a layout placed inside it, so
    // the height for the two lines is given here.
    row->setMinimumHeight(68);
    // The visible texts are child labels and the button's own text is empty, so assistive tools
    // need this name.
    row->setAccessibleName(inUiLanguage(*entry.title));
    row->setStyleSheet(
        u"QPushButton { border: none; text-align: left; }"
        u"QPushButton:hover { background: %1; }"_s.arg(
            withOpacity(theme.colors.onSurface, 0.05).name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(16);
    auto* avatar =
        new RoundIconBadge(QString::fromUtf16(entry.icon), Qt::white, entry.fill, 40, 22, row);
    // Lets clicks on the picture fall through to the button; the labels below do the same.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (auto [text, font, colour] :
         {std::tuple{entry.title, interfaceFont(15, QFont::Bold), theme.colors.onSurface},
          std::tuple{entry.hint, interfaceFont(13), theme.colors.subdued}}) {
      QLabel* label = proxyLabel(QString(), inUiLanguage(*text), font, colour, row);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      texts->addWidget(label);
    }
    line->addLayout(texts, 1);
    // Copied out because `rows` is local and is gone by the time of the click.
    const auto open = entry.open;
    connect(row, &QPushButton::clicked, this, [this, row, open] {
      // The menu goes first, so that the form does not open on top of it.
      BottomSheet::dismissOf(row);
      (this->*open)();
    });
    column->addWidget(row);
  }
  SheetOptions options;
  // The sheet paints no ground of its own, which would show behind the page's rounded corners. The
  // radius of 24 repeats the one in the style sheet above; change both together.
  options.transparent = true;
  options.topCornerRadius = 24;
  BottomSheet::open(this, page, options);
}

// Opens the form for a new ward with its beds. Most fields start with a usable value, so often
// only the name has to be typed.
void TurnkeyProxyScreen::openWardGeneratorSheet() {
  QVBoxLayout* column = nullptr;
  QWidget* page = proxyFormPage(u"wardGeneratorSheet"_s, pt::wardTitle, column);
  QLineEdit* name = proxyField(page, column, u"wardNameField"_s, pt::wardName, {});
  column->addSpacing(12);
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  // The starting values 10 and 5 are also the fallbacks in the payload below; keep the two in
  // step.
  QLineEdit* capacity = proxyField(page, pair, u"wardCapacityField"_s, pt::wardCapacity, u"10"_s);
  QLineEdit* beds = proxyField(page, pair, u"wardBedsField"_s, pt::wardBeds, u"5"_s);
  // Only asks on-screen keyboards for digits. Other text can still be typed or pasted, so the
  // submit handler parses with a fallback.
  capacity->setInputMethodHints(Qt::ImhDigitsOnly);
  beds->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addLayout(pair);
  column->addSpacing(12);
  QLineEdit* prefix = proxyField(page, column, u"wardPrefixField"_s, pt::wardPrefix, u"BED"_s);
  // What the ward is sent with, shown and editable rather than fixed unseen.
  column->addSpacing(12);
  auto* details = new QHBoxLayout;
  details->setSpacing(12);
  QLineEdit* type =
      proxyField(page, details, u"wardTypeField"_s, pt::wardType, u"general_medical"_s);
  QLineEdit* floor = proxyField(page, details, u"wardFloorField"_s, pt::wardFloor, u"1st Floor"_s);
  column->addLayout(details);
  column->addSpacing(12);
  auto* terms = new QHBoxLayout;
  terms->setSpacing(12);
  QLineEdit* rate = proxyField(page, terms, u"wardDailyRateField"_s, pt::wardDailyRate, u"0.0"_s);
  QLineEdit* gender = proxyField(page, terms, u"wardGenderField"_s, pt::wardGender, u"unisex"_s);
  column->addLayout(terms);
  TintedButton* submit =
      proxyFormButton(page, column, u"wardSubmitButton"_s, u"bed"_s, pt::wardSubmit, kProxyBlue);
  // The page is the context, so the connection ends with the sheet, and the copied field pointers
  // are its children. The notifier and id are copied too, so the handler does not use the screen.
  connect(submit, &QPushButton::clicked, page, [=, notifier = notifier_, id = facilityId_] {
    // Example: a capacity of "abc" is sent as 10, empty beds as 5 and a rate of "12.5" as 12.5.
    // toStdString yields UTF-8, so Arabic names go into the JSON intact.
    Json payload{{"name", name->text().toStdString()},
                 {"ward_type", type->text().toStdString()},
                 {"floor", floor->text().toStdString()},
                 {"daily_rate", proxyNumberOr(rate->text(), 0.0)},
                 {"gender_restriction", gender->text().toStdString()},
                 {"total_capacity", proxyWholeOr(capacity->text(), 10)},
                 {"bed_count", proxyWholeOr(beds->text(), 5)},
                 {"bed_prefix", prefix->text().toStdString()}};
    if (notifier) proxyStart(notifier->addWard(id, std::move(payload)));
    // The sheet closes without waiting for the write. A failure appears later as the state's error
    // message, and the typed values are gone by then.
    BottomSheet::closeWith(page);
  });
  BottomSheet::open(this, page, proxyFormOptions());
}

// Opens the form for a new department, built and submitted in the same way as the ward form.
void TurnkeyProxyScreen::openDepartmentSheet() {
  QVBoxLayout* column = nullptr;
  QWidget* page = proxyFormPage(u"departmentSheet"_s, pt::departmentTitle, column);
  QLineEdit* name = proxyField(page, column, u"departmentNameField"_s, pt::departmentName, {});
  column->addSpacing(12);
  QLineEdit* code = proxyField(page, column, u"departmentCodeField"_s, pt::departmentCode, {});
  column->addSpacing(12);
  auto* clinical = new QCheckBox(inUiLanguage(pt::departmentClinical), page);
  clinical->setObjectName(u"departmentClinicalBox"_s);
  // Starts ticked, so "is_clinical" is sent as true unless the user clears the box.
  clinical->setChecked(true);
  clinical->setFont(interfaceFont(14));
  setTextColor(clinical, QColor(0x1F, 0x29, 0x37));
  column->addWidget(clinical);
  TintedButton* submit = proxyFormButton(page, column, u"departmentSubmitButton"_s, u"domain_add"_s,
                                         pt::departmentSubmit, kProxyGreen);
  connect(submit, &QPushButton::clicked, page, [=, notifier = notifier_, id = facilityId_] {
    // The name and code go out exactly as typed; the box is sent as a JSON boolean and not as
    // text.
    Json payload{{"name", name->text().toStdString()},
                 {"code", code->text().toStdString()},
                 {"is_clinical", clinical->isChecked()}};
    if (notifier) proxyStart(notifier->addDepartment(id, std::move(payload)));
    // Runs even if the notifier is gone, so the sheet does not stay open with a dead button.
    BottomSheet::closeWith(page);
  });
  BottomSheet::open(this, page, proxyFormOptions());
}

// Opens the hiring form. If the write leads to a state with a new login, onState shows it in the
// credentials dialog; nothing comes back to this sheet.
void TurnkeyProxyScreen::openHireStaffSheet() {
  QVBoxLayout* column = nullptr;
  QWidget* page = proxyFormPage(u"hireStaffSheet"_s, pt::hireTitle, column);
  QLineEdit* name = proxyField(page, column, u"hireNameField"_s, pt::hireName, {});
  column->addSpacing(12);
  // The number is written left to right after its fixed code.
  auto* phoneRow = new QWidget(page);
  // Overrides the page's direction for this row alone, since the rest of the form may run right to
  // left.
  phoneRow->setLayoutDirection(Qt::LeftToRight);
  auto* phoneLine = new QHBoxLayout(phoneRow);
  phoneLine->setContentsMargins(0, 0, 0, 0);
  phoneLine->setSpacing(0);
  QLineEdit* phone = proxyField(phoneRow, phoneLine, u"hirePhoneField"_s, pt::hirePhone, {});
  phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // A label laid over the field as its child and not part of its text, so phone->text() holds only
  // what was typed.
  auto* code = new QLabel(u"+967 "_s, phone);
  code->setObjectName(u"hirePhonePrefix"_s);
  code->setFont(interfaceFont(14, QFont::DemiBold));
  setTextColor(code, QColor(0x4B, 0x55, 0x63));
  // Has to come before width() is read, as the label has no fitted size until then.
  code->adjustSize();
  // Moves the typed text past the code: a label 40 wide gives a margin of 44.
  phone->setTextMargins(code->width() + 4, 0, 0, 0);
  // The 10 px repeat the field's padding and the height of 44 repeats its minimum height in
  // proxyField, which centres the code on the line of the number.
  code->move(10, 0);
  code->setFixedHeight(44);
  column->addWidget(phoneRow);
  column->addSpacing(12);
  auto* roleCaption = proxyLabel(u"hireRoleLabel"_s, inUiLanguage(pt::hireRole), interfaceFont(13),
                                 QColor(0x4B, 0x55, 0x63), page);
  column->addWidget(roleCaption);
  column->addSpacing(4);
  auto* role = new QComboBox(page);
  role->setObjectName(u"hireRoleField"_s);
  role->setAccessibleName(inUiLanguage(pt::hireRole));
  role->setMinimumHeight(44);
  for (const ProxyRole& r : kProxyRoles)
    role->addItem(inUiLanguage(*r.label), QString::fromUtf16(r.value));
  // Needs the items above: an index set on an empty box would be ignored.
  role->setCurrentIndex(kProxyStartRole);
  column->addWidget(role);
  TintedButton* submit = proxyFormButton(page, column, u"hireSubmitButton"_s, u"person_add"_s,
                                         pt::hireSubmit, kProxyNavy);
  connect(submit, &QPushButton::clicked, page, [=, notifier = notifier_, id = facilityId_] {
    // The whole name goes into "first_name". The country code is sent apart from the number and
    // written a second time here, so it must match the label shown in the field.
    Json payload{{"first_name", name->text().toStdString()},
                 {"phone_number", phone->text().toStdString()},
                 {"phone_code", "+967"},
                 {"role", role->currentData().toString().toStdString()}};
    if (notifier) proxyStart(notifier->hireStaff(id, std::move(payload)));
    BottomSheet::closeWith(page);
  });
  BottomSheet::open(this, page, proxyFormOptions());
}

// --- the credentials ---------------------------------------------------------------

void TurnkeyProxyScreen::showStaffCredentialsDialog(const ProvisionedCredentials& credentials) {
  // Shows a newly issued login with its password, and offers to send it on or to close. onState
  // calls this once for each new login.
  const Theme& theme = currentTheme();
  auto* page = new QWidget;
  page->setObjectName(u"staffCredentialsDialog"_s);
  page->setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
  page->setMinimumWidth(360);
  page->setMaximumWidth(480);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(4);
  column->addWidget(proxyLabel(u"staffCredentialsTitle"_s, inUiLanguage(pt::credentialsTitle),
                               interfaceFont(18, QFont::Bold), kProxyGreen, page));
  column->addSpacing(12);
  // Captures by reference, which is fine only because it is called before this function returns.
  const auto line = [&](const char16_t* name, const Bilingual& label, const QString& value,
                        const QColor& colour, bool bold) {
    QLabel* shown = proxyLabel(QString::fromUtf16(name), inUiLanguage(label) + value,
                               interfaceFont(14, bold ? QFont::Bold : QFont::Normal), colour, page);
    // Lets the user mark and copy the login with the mouse.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(shown);
  };
  line(u"credentialName", pt::credentialsName, credentials.name, theme.colors.onSurface, false);
  line(u"credentialRole", pt::credentialsRole, credentials.role, theme.colors.onSurface, false);
  column->addSpacing(12);
  line(u"credentialUser", pt::credentialsUser, credentials.username, kProxyBlue, true);
  line(u"credentialPass", pt::credentialsPass, credentials.password, kProxyRed, true);
  column->addSpacing(16);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* close = new QPushButton(inUiLanguage(pt::credentialsClose), page);
  close->setObjectName(u"staffCredentialsClose"_s);
  close->setFlat(true);
  // Keeps Enter from pressing Close as a dialog's automatic default, which would clear the login
  // by accident.
  close->setAutoDefault(false);
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(interfaceFont(14, QFont::DemiBold));
  close->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: none;"
      u" padding: 8px 14px; }"_s.arg(theme.colors.subdued.name()));
  connect(close, &QPushButton::clicked, page, [page, notifier = notifier_] {
    // Takes the login out of the shared state. The change this causes opens no second dialog,
    // because onState wants a login to be present, and an equal one issued later counts as new.
    if (notifier) notifier->clearCredentials();
    CentredDialog::closeWith(page);
  });
  actions->addWidget(close);
  auto* share = new TintedButton(kProxyGreen, page);
  share->setObjectName(u"staffCredentialsShare"_s);
  share->setText(inUiLanguage(pt::credentialsShare));
  share->setFont(interfaceFont(14, QFont::Bold));
  // The message carries the password: it goes only to the chat, whose link
  // is logged without its text.
  connect(share, &QPushButton::clicked, page, [credentials] {
    proxyStart(openWhatsAppChat(credentials.username, staffCredentialsMessage(credentials)));
  });
  actions->addWidget(share);
  column->addLayout(actions);
  page->setAttribute(Qt::WA_StyledBackground);
  page->setStyleSheet(u"#staffCredentialsDialog { background: %1; border-radius: 16px; }"_s.arg(
      theme.colors.surface.name()));
  // Not dismissible, so a stray click does not lose the password before it is passed on; Close is
  // the way out and also clears the login.
  CentredDialog::open(this, page, {.dismissible = false});
}

}  // namespace hc
