/*
 * Builds and paints the side drawer and runs the sign-out that starts in it. A session, theme or
 * language change leads to rebuild(), which drops the old body and creates the header, language
 * row, scrolling list and footer again from the session's current user, instead of updating
 * widgets in place. Rows are created through addItem(), which also records their routes; a click
 * first asks for the drawer to be closed, then pushes the route. Sign-out goes from the footer
 * button through a confirmation dialog to the signOut() coroutine, which keeps guarded copies of
 * its pointers because the drawer may vanish while it waits.
 */
#include "shell/navigation/ui/universal_app_drawer.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/edition_profile.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/language_switch.h"
#include "shell/navigation/router.h"
#include "shell/navigation/shell_session.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/edition_logo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// A QColor made from a 0xRRGGBB number is opaque. The confirm button's style sheet spells the same
// red as #D63B3B, so a change here has to be made there too.
const QColor kDanger(0xD63B3B);
const QColor kDangerBackground(0xFFECEC);

// The Arabic text comes first, the English second; pick() chooses one by language code or by an
// "is Arabic" flag.
const Bilingual kLanguage{u"لغة التطبيق"_s, u"Language"_s};
const Bilingual kSignOut{u"تسجيل الخروج"_s, u"Sign Out"_s};
const Bilingual kSignOutQuestion{
    u"هل ترغب بالتأكيد في تسجيل الخروج وإنهاء الجلسة الحالية؟"_s,
    u"Are you sure you want to end your current session and sign out?"_s};
const Bilingual kCancel{u"إلغاء"_s, u"Cancel"_s};
// Differs from kSignOut only in Arabic, where the button says "confirm"; the English words are the
// same.
const Bilingual kConfirmSignOut{u"تأكيد الخروج"_s, u"Sign Out"_s};
const QString kVersionLine = u"Quenor • Enterprise v1.1.2"_s;

QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(value, parent);
  label->setFont(font);
  setTextColor(label, color);
  return label;
}

// The header's diagonal gradient.
class DrawerHeader : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Built from the current rect on each paint, so the diagonal still runs from corner to corner
    // after a resize.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x071B36));
    gradient.setColorAt(1, QColor(0x0088FE));
    painter.fillRect(rect(), gradient);
  }
};

// The round avatar with the name's first letter.
class Avatar : public QWidget {
 public:
  Avatar(QString letter, QWidget* parent) : QWidget(parent), letter_(std::move(letter)) {
    setFixedSize(40, 40);
    setObjectName(u"drawerAvatar"_s);
  }
  const QString& letter() const { return letter_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 46));
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // The half-pixel inset keeps the 1 px outline inside the widget: in the 40 px square the
    // circle runs from 0.5 to 39.5, and the pen covers 0 to 40.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(Qt::white);
    painter.setFont(interfaceFont(18, 800));
    painter.drawText(rect(), Qt::AlignCenter, letter_);
  }

 private:
  QString letter_;
};

// The confirmation asked before signing out.
QWidget* signOutConfirmation(const QString& code) {
  // The card starts without a parent; requestSignOut() hands it to CentredDialog::open(). Its two
  // buttons report through closeWith(), which takes the card itself, so this function needs no
  // dialog pointer.
  auto* card = new QFrame;
  card->setObjectName(u"signOutDialog"_s);
  card->setAttribute(Qt::WA_StyledBackground, true);
  const Theme& theme = currentTheme();
  // The object name in the selector matters: QLabel derives from QFrame, so a plain QFrame rule
  // would also give the labels inside a background and round corners.
  card->setStyleSheet(u"QFrame#signOutDialog { background: %1; border-radius: 20px; }"_s.arg(
      theme.colors.surface.name()));
  card->setMaximumWidth(420);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(card);
  icon->setPixmap(materialIconPixmap(u"logout", kDanger, 24, card->devicePixelRatioF()));
  auto* title = text(kSignOut.pick(code), interfaceFont(18, 800), theme.colors.onSurface, card);
  title->setObjectName(u"signOutTitle"_s);
  titleRow->addWidget(icon);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  auto* question =
      text(kSignOutQuestion.pick(code), interfaceFont(14, 500), theme.colors.onSurface, card);
  question->setObjectName(u"signOutQuestion"_s);
  question->setWordWrap(true);
  column->addWidget(question);
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(kCancel.pick(code), card);
  cancel->setObjectName(u"signOutCancel"_s);
  cancel->setFlat(true);
  auto* confirm = new QPushButton(kConfirmSignOut.pick(code), card);
  confirm->setObjectName(u"signOutConfirm"_s);
  confirm->setStyleSheet(
      u"QPushButton { background: #D63B3B; color: white; border-radius: 10px; padding: 8px 18px; font-weight: 700; }"_s);
  actions->addWidget(cancel);
  actions->addWidget(confirm);
  column->addLayout(actions);
  // Both buttons close the dialog with a value, false here and true below. requestSignOut() reads
  // that value to tell them apart.
  QObject::connect(cancel, &QPushButton::clicked, card,
                   [card] { CentredDialog::closeWith(card, false); });
  QObject::connect(confirm, &QPushButton::clicked, card,
                   [card] { CentredDialog::closeWith(card, true); });
  return card;
}

}  // namespace

// The footer's danger button: the logout icon and the label, centred.
class SignOutButton : public QAbstractButton {
 public:
  SignOutButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(u"drawerSignOut"_s);
    setText(label);
    setAccessibleName(label);
    setFixedHeight(46);
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the button, but a mouse click does not give it the focus, so clicking leaves
    // no focus outline behind.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    // While pressed, darker(106) divides the colour's brightness by 1.06, a barely deeper pink.
    painter.fillPath(path, isDown() ? kDangerBackground.darker(106) : kDangerBackground);
    if (hasFocus()) {
      painter.setPen(QPen(kDanger, 1.5));
      painter.drawPath(path);
    }
    const QFont font = interfaceFont(13, 700);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // Icon (20), gap (8) and text are centred as one group. With a width of 300 and a text of 72
    // the group is 100 wide and starts at 100: left to right, the icon is at 100 and the text at
    // 128; right to left, the text is at 100 and the icon at 180.
    const int total = 20 + 8 + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int start = (width() - total) / 2;
    const int iconX = rtl ? start + textWidth + 8 : start;
    const int textX = rtl ? start : start + 28;
    painter.drawPixmap(iconX, (height() - 20) / 2,
                       materialIconPixmap(u"logout", kDanger, 20, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(kDanger);
    // textX is mirrored already, so AlignAbsolute stops Qt from turning AlignLeft into right
    // alignment in Arabic. The 2 extra pixels leave room for glyphs slightly wider than their
    // measured advance.
    painter.drawText(QRect(textX, 0, textWidth + 2, height()),
                     Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, text());
  }
};

// --- DrawerItemButton -----------------------------------------------------------------

DrawerItemButton::DrawerItemButton(const DrawerItem& item, const QString& label, QWidget* parent)
    : QAbstractButton(parent), item_(item) {
  // item_ is a copy, which the button needs: rebuild() loops over lists that are gone once the
  // rows are built. The label is kept as the button's text, and paintEvent() reads it from there.
  setObjectName(u"drawerItem"_s);
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // The row takes the width it is offered, while its height stays at the 46 px of sizeHint().
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DrawerItemButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  // The inset leaves the highlight 8 px from the sides and 2 px from the top and bottom. With the
  // list's spacing of 2, the highlights of neighbouring rows are 6 px apart.
  const QRectF row = QRectF(rect()).adjusted(8, 2, -8, -2);
  if (underMouse() || hasFocus() || isDown()) {
    QPainterPath path;
    path.addRoundedRect(row, 12, 12);
    painter.fillPath(path, withOpacity(item_.accent, isDown() ? 0.15 : 0.08));
  }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const qreal square = 32;
  // The icon sits at the line's start, 8 px inside the highlight. In a row 260 wide the highlight
  // spans 8 to 252, so the box spans 16 to 48 left to right and 212 to 244 right to left.
  const QRectF iconBox(rtl ? row.right() - 8 - square : row.left() + 8,
                       row.center().y() - square / 2, square, square);
  QPainterPath box;
  box.addRoundedRect(iconBox, 9, 9);
  painter.fillPath(box, withOpacity(item_.accent, 0.12));
  painter.drawPixmap(QPointF(iconBox.center().x() - 10, iconBox.center().y() - 10),
                     materialIconPixmap(item_.icon, item_.accent, 20, devicePixelRatioF()));
  painter.setFont(interfaceFont(13, 700));
  painter.setPen(theme.colors.onSurface);
  const qreal textStart = 8 + square + 12;
  // Leaves out the icon side (8 + 32 + 12 = 52) and 28 px for the chevron. In the 260 px row this
  // gives 164 px of text: 60 to 224 left to right, 36 to 200 right to left. The two cases mirror
  // each other, so a changed margin has to be changed in both.
  const QRectF textRect =
      rtl ? QRectF(row.left() + 28, row.top(), row.width() - textStart - 28, row.height())
          : QRectF(row.left() + textStart, row.top(), row.width() - textStart - 28, row.height());
  painter.drawText(textRect, Qt::AlignVCenter | lineStartAlignment(rtl), text());
  // The 16 px chevron ends 6 px from the highlight's far edge and points the way the line reads:
  // at 230 to 246 left to right, at 14 to 30 right to left.
  painter.drawPixmap(QPointF(rtl ? row.left() + 6 : row.right() - 22, row.center().y() - 8),
                     materialIconPixmap(rtl ? u"chevron_left" : u"chevron_right", QColor(0x9E9E9E),
                                        16, devicePixelRatioF()));
}

// --- UniversalAppDrawer -----------------------------------------------------------------

UniversalAppDrawer::UniversalAppDrawer(ShellSession& session, Router& router, QWidget* parent)
    : QWidget(parent), session_(&session), router_(&router) {
  setObjectName(u"universalAppDrawer"_s);
  // This outer layout lives as long as the drawer and holds one widget, body_. The three triggers
  // below all replace that widget and leave the layout alone.
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  connect(&session, &ShellSession::changed, this, &UniversalAppDrawer::rebuild);
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &UniversalAppDrawer::rebuild);
  followLanguage(this, [this] { rebuild(); });
}

QStringList UniversalAppDrawer::itemRoutes() const {
  return routes_;
}

QStringList UniversalAppDrawer::sectionHeaders() const {
  return headers_;
}

void UniversalAppDrawer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), currentTheme().colors.surface);
}

void UniversalAppDrawer::rebuild() {
  if (body_) {
    // The old body may hold the button whose click led here: it goes later,
    // and leaves the drawer now.
    column_->removeWidget(body_);
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
  }
  // addItem() and the section loop only append, so without clearing, each rebuild would list the
  // old routes and headers again.
  routes_.clear();
  headers_.clear();
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  const Theme& theme = currentTheme();

  // Must be set before buildHeader() and buildLanguageRow() run, since both use body_ as the
  // parent of what they create.
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  column->addWidget(buildLanguageRow());

  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(u"drawerList"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list holder takes the viewport's width, so rows stretch with the drawer and only vertical
  // scrolling is needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listHolder = new QWidget(scroll);
  listHolder->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(listHolder);
  list->setContentsMargins(0, 8, 0, 8);
  list->setSpacing(2);
  // With the session gone or nobody signed in, the role is empty and the sections are still asked
  // for with that empty role.
  const auto user = session_ ? session_->user() : std::nullopt;
  const QString role = user ? user->role : QString();
  for (const DrawerSection& section : drawerSectionsFor(role, drawerHospitalContext(user))) {
    QFont headerFont = interfaceFont(11, 900);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    auto* header = text(section.header.pick(arabic), headerFont, QColor(0x8A8F98), listHolder);
    header->setObjectName(u"drawerSectionHeader"_s);
    header->setContentsMargins(20, 12, 20, 6);
    list->addWidget(header);
    headers_ << section.header.pick(arabic);
    for (const DrawerItem& item : section.items) addItem(list, item, arabic);
  }
  auto* divider = new QFrame(listHolder);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name(QColor::HexArgb)));
  list->addSpacing(6);
  list->addWidget(divider);
  list->addSpacing(6);
  // Added after the role's sections through the same addItem(), so itemRoutes() ends with these
  // routes for any role.
  for (const DrawerItem& item : drawerCommonItems()) addItem(list, item, arabic);
  list->addStretch();
  scroll->setWidget(listHolder);
  scroll->viewport()->setAutoFillBackground(false);
  // The list alone has a stretch factor: it takes the spare height, which keeps the footer at the
  // bottom, and scrolls when the rows do not fit.
  column->addWidget(scroll, 1);

  // The footer: the sign-out button and the version line.
  auto* footer = new QWidget(body_);
  auto* footerColumn = new QVBoxLayout(footer);
  footerColumn->setContentsMargins(16, 8, 16, 12);
  footerColumn->setSpacing(8);
  auto* signOut = new SignOutButton(kSignOut.pick(code), footer);
  // A click only opens the question; signOut() runs after a yes.
  connect(signOut, &QAbstractButton::clicked, this, &UniversalAppDrawer::requestSignOut);
  auto* version = text(kVersionLine, interfaceFont(10, 500), theme.colors.subdued, footer);
  version->setObjectName(u"drawerVersion"_s);
  version->setAlignment(Qt::AlignCenter);
  footerColumn->addWidget(signOut);
  footerColumn->addWidget(version);
  column->addWidget(footer);

  column_->addWidget(body_);
}

QWidget* UniversalAppDrawer::buildHeader() {
  const auto& edition = EditionProfile::current();
  const auto user = session_ ? session_->user() : std::nullopt;
  auto* header = new DrawerHeader(body_);
  header->setObjectName(u"drawerHeader"_s);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(18, 16 + 8, 18, 16);
  column->setSpacing(12);

  auto* brandRow = new QHBoxLayout;
  brandRow->setSpacing(12);
  auto* logo = new EditionLogo(44, header);
  logo->setBackgroundColor(QColor(255, 255, 255, 38));
  brandRow->addWidget(logo, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* brand = text(edition.nameAr, interfaceFont(16, 900), Qt::white, header);
  brand->setObjectName(u"drawerBrandName"_s);
  brand->setWordWrap(true);
  // A user with a clinic id gets this fixed text, not the facility's name. With no user or an
  // empty id, the edition's title line stands in.
  const QString facility =
      user && !user->clinicId.isEmpty() ? u"Active Facility"_s : editionTitleLine();
  auto* facilityLine = text(facility, interfaceFont(11, 500), QColor(255, 255, 255, 179), header);
  facilityLine->setObjectName(u"drawerFacilityLine"_s);
  facilityLine->setWordWrap(true);
  names->addWidget(brand);
  names->addWidget(facilityLine);
  brandRow->addLayout(names, 1);
  column->addLayout(brandRow);

  // A missing user or a name of only spaces falls back to the fixed text, so the avatar letter
  // below always has a character to take: "sara" gives "S", the fallback "M".
  const QString shownName =
      user && !user->fullName.trimmed().isEmpty() ? user->fullName : u"Medical Staff"_s;
  auto* userRow = new QHBoxLayout;
  userRow->setSpacing(10);
  userRow->addWidget(new Avatar(shownName.left(1).toUpper(), header));
  auto* who = new QVBoxLayout;
  who->setSpacing(4);
  auto* name = text(shownName, interfaceFont(14, 700), Qt::white, header);
  name->setObjectName(u"drawerUserName"_s);
  auto* chip =
      text(user ? user->role : u"Specialist"_s, figuresFont(10, 700), QColor(0x38BDF8), header);
  chip->setObjectName(u"drawerRoleChip"_s);
  chip->setStyleSheet(
      u"QLabel { background: rgba(56, 189, 248, 38); border-radius: 6px; padding: 2px 8px; }"_s);
  who->addWidget(name);
  // The alignment keeps the chip as wide as its text; without it the column would stretch the
  // tinted background across the row.
  who->addWidget(chip, 0, Qt::AlignLeading);
  userRow->addLayout(who, 1);
  column->addLayout(userRow);
  return header;
}

QWidget* UniversalAppDrawer::buildLanguageRow() {
  const auto& edition = EditionProfile::current();
  const Theme& theme = currentTheme();
  auto* row = new QWidget(body_);
  row->setObjectName(u"drawerLanguageRow"_s);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(20, 10, 16, 10);
  layout->setSpacing(10);
  auto* globe = new QLabel(row);
  globe->setPixmap(
      materialIconPixmap(u"language", QColor(edition.primaryColor), 20, row->devicePixelRatioF()));
  layout->addWidget(globe);
  auto* label = text(kLanguage.pick(currentLanguageCode()), interfaceFont(13, 700),
                     theme.colors.onSurface, row);
  label->setObjectName(u"drawerLanguageLabel"_s);
  // The label's stretch pushes the switch to the far end of the row.
  layout->addWidget(label, 1);
  auto* languageSwitch = new LanguageSwitch(row);
  languageSwitch->setTextColor(theme.colors.primary);
  layout->addWidget(languageSwitch);
  return row;
}

void UniversalAppDrawer::addItem(QVBoxLayout* list, const DrawerItem& item, bool arabic) {
  // The button's parent is the widget that owns the layout, so the rows go when rebuild() deletes
  // the old body.
  auto* button = new DrawerItemButton(item, item.label.pick(arabic), list->parentWidget());
  list->addWidget(button);
  routes_ << item.route;
  // The route is captured by value because `item` does not outlive the rebuild. The router pointer
  // is copied before the signal: a slot may delete the drawer, and after that no member may be
  // read.
  connect(button, &QAbstractButton::clicked, this, [this, route = item.route] {
    QPointer<Router> router = router_;
    Q_EMIT closeRequested();
    if (router) router->push(route);
  });
}

void UniversalAppDrawer::requestSignOut() {
  CentredDialog* dialog =
      CentredDialog::open(this, signOutConfirmation(currentLanguageCode()), DialogOptions{true});
  if (!dialog) return;
  QPointer<UniversalAppDrawer> self(this);
  // The dialog's value decides: Cancel closes with false, so nothing happens. On true the
  // coroutine is started and not awaited, as a slot cannot wait for it.
  connect(dialog, &CentredDialog::accepted, this, [self](const QVariant& yes) {
    if (self && yes.toBool()) fireAndForget(self->signOut());
  });
}

QCoro::Task<> UniversalAppDrawer::signOut() {
  // Taken before the signal and the first wait. From then on the drawer may be deleted, so the
  // steps below use these locals and no members; the guarded pointers turn null when their object
  // dies.
  QPointer<UniversalAppDrawer> self(this);
  QPointer<ShellSession> session = session_;
  QPointer<Router> router = router_;
  Q_EMIT closeRequested();

  std::exception_ptr failure;
  // The exception is kept, not passed on, so a failed logout does not stop the clearing of the
  // stored session. If the session object is gone, this step is skipped.
  try {
    if (session) co_await session->logout();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    debugConsole(u"[UniversalAppDrawer] AuthNotifier.logout non-fatal exception: "_s +
                 errorTextQ(failure));
  }

  // Reset so that a logout failure already logged is not logged a second time as a failure of the
  // next step.
  failure = nullptr;
  try {
    // Asked first, so that instance() is not used before the manager was set up; in that case
    // there is nothing to clear and the sequence goes on.
    if (SessionManager::isInitialized()) {
      SessionManager& manager = SessionManager::instance();
      co_await manager.clearSession();
      co_await manager.forgetLoginCredentials();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    debugConsole(u"[UniversalAppDrawer] SessionManager.clearSession non-fatal exception: "_s +
                 errorTextQ(failure));
  }

  if (self && router) router->go(u"/login"_s);
}

}  // namespace hc
