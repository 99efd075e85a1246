/*
 * Provides the frame of a screen about one patient: a coloured bar, a stack of pages and a
 * floating button. resolveSpecialtyPatient() settles who the patient is, and the constructor takes
 * the result and hides the floating button when the patient is not known. addListPages() must run
 * before showListPhase(), because it creates the loading, error, empty and list pages between
 * which the latter switches. A result with rows gets a new lazy list, whose slots call the stored
 * card builder as they are bound.
 */
#include "features/acute/ui/specialty_patient_screen.h"

#include "core/offline/patient_local_repository.h"
#include "core/offline/patient_record.h"
#include "core/service_locator.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/open_consultations.h"
#include "shell/navigation/router.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kUnknownVisitTitle{u"الاستشارة غير مفتوحة"_s, u"This consultation is not open"_s};
const Bilingual kUnknownVisitText{
    u"افتح استشارة المريض أولاً ثم أعد فتح هذه الشاشة من قائمة الإجراءات السريعة."_s,
    u"Open the patient's consultation first, then open this screen again from the quick "
    u"actions."_s};

}  // namespace

// Reads a positive visit number from the route's extra data. An extra that is not a map gives an
// empty map, then an invalid value whose conversion fails, so it ends as nullopt like a missing
// key. The text "12" converts to 12; 0 and negative numbers are refused.
std::optional<qint64> visitIdOfExtra(const QVariant& extra) {
  const QVariant value = extra.toMap().value(u"visitId"_s);
  bool ok = false;
  const qint64 id = value.toLongLong(&ok);
  if (!ok || id < 1) return std::nullopt;
  return id;
}

// A visit id takes precedence over the path: with path "5" and an open visit of patient "9", the
// result is patient "9". A visit that is not open, or has no patient, gives known = false and an
// empty id instead of falling back to the path's patient.
SpecialtyPatient resolveSpecialtyPatient(const QString& pathId, const QString& name,
                                         std::optional<qint64> visitId) {
  // Picks the first name that is not blank: the visit's, then the one passed in, then the stored
  // one. The store is not asked for an empty id.
  const auto named = [&name](const QString& id, const QString& known) {
    if (!known.trimmed().isEmpty()) return known.trimmed();
    if (!name.trimmed().isEmpty()) return name.trimmed();
    // The local patient store's name for the patient.
    return id.isEmpty() ? QString() : storedPatientName(id).value_or(QString());
  };
  if (!visitId) return {pathId, named(pathId, QString()), true};
  const std::optional<OpenConsultation> visit = openConsultations().find(*visitId);
  if (!visit || visit->patientId.isEmpty()) return {QString(), name, false};
  return {visit->patientId, named(visit->patientId, visit->patientName), true};
}

SpecialtyPatientScreen::SpecialtyPatientScreen(Router& router, SpecialtyPatient patient,
                                               const QColor& barColour, QWidget* parent)
    : QWidget(parent), router_(router), patient_(std::move(patient)), accent_(barColour) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const auto [bar, row] = makeColouredAppBar(u"specialtyAppBar"_s, barColour, this);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(6);
  auto* back = new QToolButton(bar);
  back->setObjectName(u"specialtyBackButton"_s);
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  // A back arrow points right in a right-to-left layout; the direction is read once, while the bar
  // is built.
  back->setIcon(materialIcon(
      layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setCursor(Qt::PointingHandCursor);
  back->setVisible(router.canPop());
  // The weak pointer keeps a click harmless if the router is destroyed before this screen.
  QPointer<Router> target(&router);
  connect(back, &QToolButton::clicked, this, [target] {
    if (target) target->pop();
  });
  row->addWidget(back);
  title_ = makeAppBarTitle(u"specialtyScreenTitle"_s, bar);
  row->addWidget(title_, 1);
  actions_ = new QHBoxLayout();
  actions_->setSpacing(4);
  row->addLayout(actions_);
  root->addWidget(bar);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"specialtyPages"_s);
  root->addWidget(pages_, 1);
  // As the first page in the stack, this one is current until another page is chosen.
  unknownVisit_ = addMessagePage(u"unknownVisit"_s, u"link_off", currentTheme().colors.subdued,
                                 &unknownVisitTitle_, &unknownVisitText_);

  // The button belongs to no layout, so that it can lie over the pages. placeFloatingButton() has
  // to position it after each change of size, text or direction.
  floating_ = new QPushButton(this);
  floating_->setObjectName(u"specialtyFloatingButton"_s);
  floating_->setCursor(Qt::PointingHandCursor);
  floating_->setFixedHeight(48);
  floating_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
      u" padding: 0 18px; font-weight: bold; }"_s.arg(styleSheetColor(barColour)));
  floating_->setVisible(patient_.known);
}

// Adds a centred page with an icon, a title and a text. Both labels are handed back blank through
// the out parameters, for the caller to fill. Their object names derive from the page's:
// "unknownVisit" gives "unknownVisitTitle" and "unknownVisitText".
QWidget* SpecialtyPatientScreen::addMessagePage(const QString& objectName, const char16_t* icon,
                                                const QColor& iconColour, QLabel** title,
                                                QLabel** text) {
  auto* page = new QWidget(pages_);
  page->setObjectName(objectName);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(32, 24, 32, 24);
  column->setSpacing(12);
  column->addStretch(1);
  auto* picture = new QLabel(page);
  picture->setPixmap(materialIconPixmap(icon, iconColour, 72, devicePixelRatioF()));
  column->addWidget(picture, 0, Qt::AlignHCenter);
  *title = new QLabel(page);
  (*title)->setObjectName(objectName + u"Title"_s);
  (*title)->setAlignment(Qt::AlignCenter);
  (*title)->setWordWrap(true);
  (*title)->setFont(interfaceFont(17, QFont::Bold));
  column->addWidget(*title);
  *text = new QLabel(page);
  (*text)->setObjectName(objectName + u"Text"_s);
  (*text)->setAlignment(Qt::AlignCenter);
  (*text)->setWordWrap(true);
  applyTextStyle(*text, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(*text);
  // Two parts of stretch below against one above put the message at a third of the free height,
  // slightly above the middle.
  column->addStretch(2);
  pages_->addWidget(page);
  return page;
}

void SpecialtyPatientScreen::showUnknownVisit() {
  pages_->setCurrentWidget(unknownVisit_);
}

// Creates the refresh button and the four pages of a list. The same reload runs for the button and
// for a pull. The prefix starts the object names, so "x" gives "xLoading", "xError", "xEmpty" and
// "xList".
void SpecialtyPatientScreen::addListPages(const QString& prefix, const char16_t* errorIcon,
                                          const char16_t* emptyIcon, std::function<void()> reload) {
  refresh_ = new QToolButton(this);
  refresh_->setObjectName(prefix + u"RefreshButton"_s);
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIcon(materialIcon(u"refresh", Qt::white));
  refresh_->setIconSize(QSize(22, 22));
  refresh_->setVisible(patient_.known);
  actions_->addWidget(refresh_);
  connect(refresh_, &QToolButton::clicked, this, reload);

  loading_ = new QWidget(pages_);
  loading_->setObjectName(prefix + u"Loading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(accent_, 40, loading_), 0, Qt::AlignCenter);
  pages_->addWidget(loading_);
  error_ = addMessagePage(prefix + u"Error"_s, errorIcon, currentTheme().colors.error, &errorTitle_,
                          &errorText_);
  empty_ = addMessagePage(prefix + u"Empty"_s, emptyIcon, currentTheme().colors.subdued,
                          &emptyTitle_, &emptyText_);

  // The model's rows are just positions, 0 to count - 1, and the key is the position as text. The
  // data itself stays with the caller, whose card builder turns a position into a widget.
  listRows_ =
      new RowListModel<std::size_t>([](std::size_t place) { return QString::number(place); }, this);
  scroll_ = new QScrollArea();
  scroll_->setObjectName(prefix + u"ListScroll"_s);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The task awaits nothing and ends as soon as reload() returns, so the pull does not track a
  // load that continues afterwards.
  auto* pull = new PullToRefresh(
      scroll_,
      [reload]() -> QCoro::Task<> {
        reload();
        co_return;
      },
      pages_);
  pull->setObjectName(prefix + u"List"_s);
  pull->setIndicatorColor(accent_);
  pull->setShortcutScope(this);
  listPage_ = pull;
  pages_->addWidget(pull);
}

// Shows the page for a load's phase. The card builder is kept in listCard_ and called after this
// function has returned, so whatever it refers to must stay valid as long as the list does.
void SpecialtyPatientScreen::showListPhase(AsyncPhase phase, const std::exception_ptr& error,
                                           std::size_t count,
                                           std::function<QWidget*(std::size_t, QWidget*)> card) {
  switch (phase) {
    case AsyncPhase::loading: pages_->setCurrentWidget(loading_); break;
    case AsyncPhase::error:
      errorText_->setText(netErrorMessage(error, currentLanguageCode() == u"ar"_s));
      pages_->setCurrentWidget(error_);
      break;
    case AsyncPhase::data: {
      // With no rows the previous list stays hidden in scroll_, with its old builder, until the
      // next result that has rows.
      if (count == 0) {
        pages_->setCurrentWidget(empty_);
        break;
      }
      // A new list every time: its cards are built for these rows.
      listCard_ = std::move(card);
      std::vector<std::size_t> places(count);
      for (std::size_t i = 0; i < count; ++i) places[i] = i;
      // takeWidget() passes ownership to the caller, hence the delete; the first time it returns
      // null, which delete accepts. The old view goes before setRows(), so it cannot react to rows
      // meant for the new one.
      delete scroll_->takeWidget();
      listRows_->setRows(std::move(places));
      auto* list = new LazyListView;
      // The 88 at the bottom exceeds the floating button's height of 48, so the last card can
      // scroll clear of it.
      list->setPadding({16, 16, 16, 88});
      list->setModel(
          listRows_, [] { return new CardSlot; },
          [this](QWidget* slot, int index) {
            const std::size_t place = listRows_->at(index);
            // The counter gives each binding a new number, also when a slot gets the same position
            // again. The position is captured by value because the builder is a separate callable.
            static_cast<CardSlot*>(slot)->show(++cardBinds_,
                                               [this, place] { return listCard_(place, nullptr); });
          });
      scroll_->setWidget(list);
      pages_->setCurrentWidget(listPage_);
      break;
    }
  }
}

// Refreshes the frame's own texts. The button is placed again because its width follows its
// caption, so a new caption must be set before this call.
void SpecialtyPatientScreen::retranslateFrame() {
  const QString code = currentLanguageCode();
  unknownVisitTitle_->setText(kUnknownVisitTitle.pick(code));
  unknownVisitText_->setText(kUnknownVisitText.pick(code));
  placeFloatingButton();
}

void SpecialtyPatientScreen::placeFloatingButton() {
  // The hc:: prefix is needed because the member function hides the free function of the same
  // name. The width is the caption's size hint plus 24: a hint of 120 gives 144.
  hc::placeFloatingButton(floating_,
                          QSize(floating_->sizeHint().width() + 24, floating_->height()));
}

void SpecialtyPatientScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton();
}

void SpecialtyPatientScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of direction does not by itself resize the widget, so resizeEvent() cannot be relied
  // on to move the button.
  if (event->type() == QEvent::LayoutDirectionChange) placeFloatingButton();
}

}  // namespace hc
