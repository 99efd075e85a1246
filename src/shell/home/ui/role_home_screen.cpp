/*
 * Shows the home as a fixed app bar, an offline banner and a scroll area whose content is thrown
 * away and built anew by rebuild(). Changes of sign-in, connectivity, language or width class lead
 * there; it first settles role key, group, figure source and width class, because the build
 * helpers read them from the members. A figure source's signal takes a lighter path,
 * renderFigures(), which only rewrites the values in the existing cards. Refresh requests merely
 * start the source, and new numbers come back through that signal.
 */
#include "shell/home/ui/role_home_screen.h"

#include "core/async.h"
#include "core/edition_profile.h"
#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/ui/offline_saved_banner.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/router.h"
#include "shell/notifications/ui/notification_bell.h"
#include "shell/profile/profile_settings_rules.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Shared by the app bar and the greeting header, so the two must change together. It is a fixed
// colour, not one of the theme's.
QColor brandBlue() {
  return QColor(0x00, 0x88, 0xFE);
}

// Word wrap stays off unless the caller turns it on; without it a QLabel asks for the full width
// of its text, so long texts need wrapping or elidedLabel().
QLabel* textLabel(const QString& text, int pixelSize, bool bold, const QColor& colour,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(pixelSize, bold ? QFont::Bold : QFont::Normal));
  setTextColor(label, colour);
  return label;
}

// The counterpart of textLabel() for one-line texts whose length is not known, such as names and
// tile titles.
ElidedLabel* elidedLabel(const QString& text, int pixelSize, bool bold, const QColor& colour,
                         QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  label->setFont(interfaceFont(pixelSize, bold ? QFont::Bold : QFont::Normal));
  setTextColor(label, colour);
  return label;
}

// A tile's title on one elided line, then its subtitle on two lines at most.
void addTileTexts(QBoxLayout* into, const QString& title, const QString& subtitle,
                  QWidget* parent) {
  const Theme& theme = currentTheme();
  auto* heading = elidedLabel(title, 14, true, theme.colors.onSurface, parent);
  heading->setObjectName(u"tileTitle"_s);
  into->addWidget(heading);
  auto* detail = textLabel(subtitle, 12, false, theme.colors.subdued, parent);
  detail->setWordWrap(true);
  // Caps the wrapped text at two lines plus 2 pixels of slack: a line spacing of 15 gives 32, and
  // a third line is cut off. The metrics are those of the font set in textLabel(), so this has to
  // come after it.
  detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
  into->addWidget(detail);
}

// The parent must not be null, since its pixel ratio decides how finely the pixmap is drawn. The
// pixmap is drawn once, for that ratio.
QLabel* iconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(materialIconPixmap(icon, colour, size, parent->devicePixelRatioF()));
  label->setFixedSize(size, size);
  return label;
}

// The icon is white because both places that use the button, the app bar and the greeting header,
// are painted in brandBlue().
QToolButton* barButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 22, parent);
  button->setIcon(materialIcon(icon, Qt::white));
  return button;
}

// A section heading: an icon, the title and, when given, a hint at the end.
QWidget* sectionHeading(const QString& icon, const QString& title, const QString& hint,
                        QWidget* parent) {
  const Theme& theme = currentTheme();
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 8, 0, 4);
  layout->setSpacing(8);
  // An empty icon adds no label at all, so the title then starts at the leading edge of the row.
  if (!icon.isEmpty()) layout->addWidget(iconLabel(icon, theme.colors.primary, 20, row));
  auto* label = textLabel(title, 17, true, theme.colors.onSurface, row);
  label->setObjectName(u"sectionTitle"_s);
  label->setWordWrap(true);
  // The stretch gives the title the spare width, which is what pushes the hint to the end of the
  // row.
  layout->addWidget(label, 1);
  if (!hint.isEmpty()) layout->addWidget(textLabel(hint, 12, false, theme.colors.subdued, row));
  return row;
}

// The columns of a grid by width class: {wide, medium, narrow}.
int columnsFor(HomeWidthClass width, int wide, int medium, int narrow) {
  switch (width) {
    case HomeWidthClass::wide: return wide;
    case HomeWidthClass::medium: return medium;
    // Narrow leaves the switch for the last return, so the function has a result on every path.
    case HomeWidthClass::narrow: break;
  }
  return narrow;
}

// Fills the cells row by row and makes the new box their parent: with 4 columns, cell 5 goes to
// row 1, column 1. The column count must be above zero because it is used as a divisor, and it is
// also kept as a property of the box.
QWidget* grid(const std::vector<QWidget*>& cells, int columns, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(u"tileGrid"_s);
  box->setProperty("columns", columns);
  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  for (int i = 0; i < int(cells.size()); ++i) {
    cells[std::size_t(i)]->setParent(box);
    layout->addWidget(cells[std::size_t(i)], i / columns, i % columns);
  }
  // Equal stretch gives each column the same share even when no tile falls in it, so 3 tiles in a
  // 6-column grid stay one sixth wide instead of spreading out.
  for (int c = 0; c < columns; ++c) layout->setColumnStretch(c, 1);
  return box;
}

}  // namespace

// Ends in a colon and a space because openPortalPage() appends the address to it.
const Bilingual& RoleHomeScreen::couldNotLaunchText() {
  static const Bilingual text{u"تعذر فتح الرابط في المتصفح: "_s,
                              u"Could not launch browser for: "_s};
  return text;
}

const Bilingual& RoleHomeScreen::linkCopiedText() {
  static const Bilingual text{u"تم نسخ الرابط إلى الحافظة!"_s,
                              u"Portal link copied to clipboard!"_s};
  return text;
}

// Builds the frame that lasts as long as the page; everything below the banner is left to
// rebuild(). A missing figure registry or clock in the options falls back to the shared one, while
// the centre is passed to the bell as given. The labels, the refresh button and the scroll area
// are made before the signals are connected, because rebuild() writes to them without checking.
RoleHomeScreen::RoleHomeScreen(Router& router, AuthNotifier& auth, Options options, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      auth_(auth),
      figures_(options.figures ? *options.figures : homeFigureRegistry()),
      centre_(options.centre),
      clock_(options.clock ? *options.clock : appClock()) {
  setObjectName(u"roleHomeScreen"_s);
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar: the edition and facility lines, the bell and the refresh button.
  auto* bar = new QWidget(this);
  bar->setObjectName(u"homeAppBar"_s);
  // A plain child widget does not paint its palette's window colour by itself; without this flag
  // the blue below would not show.
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, brandBlue());
  bar->setPalette(barPalette);
  bar->setFixedHeight(60);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 0, 8, 0);
  barRow->setSpacing(10);
  barRow->addWidget(iconLabel(u"health_and_safety"_s, Qt::white, 26, bar));
  auto* titles = new QVBoxLayout();
  titles->setSpacing(0);
  // Both lines start empty: their text depends on the language and the user, so rebuild() fills
  // them.
  editionName_ = textLabel({}, 16, true, Qt::white, bar);
  editionName_->setObjectName(u"homeEditionName"_s);
  facilityLine_ = textLabel({}, 12, false, QColor(255, 255, 255, 200), bar);
  facilityLine_->setObjectName(u"homeFacilityLine"_s);
  titles->addWidget(editionName_);
  titles->addWidget(facilityLine_);
  barRow->addLayout(titles, 1);
  barRow->addWidget(new NotificationBell(router, centre_, bar));
  refreshButton_ = barButton(u"homeRefreshButton"_s, u"refresh"_s, bar);
  connect(refreshButton_, &QToolButton::clicked, this, &RoleHomeScreen::refreshHomeForRole);
  barRow->addWidget(refreshButton_);
  column->addWidget(bar);

  column->addWidget(new OfflineSavedBanner(this));

  scroll_ = new QScrollArea();
  scroll_->setObjectName(u"homeScroll"_s);
  // The content takes the width of the viewport, and with the horizontal bar off it scrolls only
  // vertically. Anything that insists on more width would be cut off, which is why long texts are
  // wrapped or elided.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The reloads only start: the indicator closes at once and the figures
  // change when the sources publish.
  auto* pull = new PullToRefresh(
      scroll_,
      [self = QPointer<RoleHomeScreen>(this)]() -> QCoro::Task<> {
        // The guarded pointer turns null once the page is destroyed, so a late call does nothing.
        if (self) self->refreshHomeForRole();
        co_return;
      },
      this);
  pull->setShortcutScope(this);
  column->addWidget(pull, 1);

  // Passing the page as context ends these connections when it is destroyed; the notifier and the
  // watcher are not owned by it.
  connect(&auth_, &AuthNotifier::stateChanged, this, [this] { rebuild(); });
  // The status card and the system status follow the connection state.
  connect(&ConnectivityWatcher::instance(), &ConnectivityWatcher::connectivityChanged, this,
          [this] { rebuild(); });
  followLanguage(this, [this] { rebuild(); });
  // The first load waits for the first frame, so the page can be painted before the reload starts.
  // It uses the source chosen by then and does nothing if there is none.
  runAfterFirstFrame(this, [this] { refreshHomeForRole(); });
}

// Measures the whole window, not the page: in a window 1200 wide the class is wide even if the
// page itself gets 900. A page not yet placed in a window is its own window, so the answer can
// change once it is placed.
HomeWidthClass RoleHomeScreen::currentWidthClass() const {
  return homeWidthClass(window()->width());
}

// Recomputes what depends on the user, the language, the connection and the width, then replaces
// the whole scroll content. The members set in the first half must be settled before the build
// helpers run.
void RoleHomeScreen::rebuild() {
  const AuthState& state = auth_.state();
  const QString code = currentLanguageCode();
  roleKey_ = homeRoleKey(state.user);
  const HomeRoleGroup group = homeRoleGroup(roleKey_);
  // Looks for a source when the group changed, and also when a group other than general still has
  // none, so one registered after an earlier pass is picked up. The general group works without a
  // source.
  if (group != group_ || (!source_ && group != HomeRoleGroup::general)) {
    // The old source must be let go first: otherwise its changes would still reach this page, and
    // returning to its group would connect it twice.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    group_ = group;
    source_ = group == HomeRoleGroup::general ? nullptr : figures_.find(group);
    if (source_) {
      connect(source_, &HomeFigureSource::figuresChanged, this, &RoleHomeScreen::renderFigures);
    }
  }
  // Set before the grids are built, since they take their column counts from it. The show and
  // resize handlers compare against this value, so storing it also stops them from rebuilding
  // again for the same class.
  widthClass_ = currentWidthClass();

  const EditionProfile& edition = EditionProfile::current();
  editionName_->setText(isArabicCode(code) ? edition.nameAr : edition.nameEn);
  // Nobody signed in, or a facility type that is not exactly "hospital", gets the second line.
  const bool hospital = state.user && state.user->facilityType == u"hospital"_s;
  facilityLine_->setText(
      hospital ? Bilingual{u"مركز المستشفى الرقمي"_s, u"Hospital Command Network"_s}.pick(code)
               : Bilingual{u"بوابة العيادة السحابية"_s, u"Cloud Medical Portal"_s}.pick(code));
  refreshButton_->setToolTip(Bilingual{u"تحديث"_s, u"Refresh"_s}.pick(code));

  // Remembered here because the content that is scrolled is about to be deleted; the position is
  // put back once the new content is in place.
  const int scrollValue = scroll_->verticalScrollBar()->value();
  auto* content = new QWidget();
  content->setObjectName(u"homeContent"_s);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 24);
  layout->setSpacing(16);
  layout->addWidget(buildHeader(state, code));
  auto* body = new QWidget(content);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(16, 0, 16, 0);
  bodyLayout->setSpacing(16);
  bodyLayout->addWidget(buildFigures(code));
  bodyLayout->addWidget(sectionHeading(
      {}, Bilingual{u"إجراءات التطبيق السريعة"_s, u"In-App Operational Matrix"_s}.pick(code), {},
      body));
  bodyLayout->addWidget(buildRouteMatrix(code));
  bodyLayout->addWidget(buildPortalLinks(code));
  bodyLayout->addWidget(buildGuides(code));
  bodyLayout->addWidget(buildStatusCard(code));
  layout->addWidget(body);
  // Takes up the spare height when the page is shorter than the viewport, so the sections stay at
  // the top at their own height.
  layout->addStretch(1);
  // takeWidget() hands the old content back to the caller, so it is deleted here along with its
  // tiles. On the first pass it returns null and the delete does nothing. Pointers to tiles must
  // not be kept across a rebuild.
  delete scroll_->takeWidget();
  scroll_->setWidget(content);
  // setValue() clamps to the range of the bar, so a position beyond the end of a shorter page
  // becomes its last one.
  scroll_->verticalScrollBar()->setValue(scrollValue);
}

// Like the other build helpers, returns a widget without a parent, which the layout it is added to
// in rebuild() takes over. The badge reads roleKey_, so that must already match the given state.
QWidget* RoleHomeScreen::buildHeader(const AuthState& state, QStringView code) {
  auto* panel = new QWidget();
  panel->setObjectName(u"homeGreetingHeader"_s);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, brandBlue());
  panel->setPalette(palette);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(20, 16, 20, 20);
  row->setSpacing(16);

  auto* avatar = new AvatarImage(64, AvatarImage::Shape::circle, u"person"_s, panel);
  avatar->setObjectName(u"homeAvatar"_s);
  avatar->setBorder(Qt::white, 2);
  // Only an address is shown here: a picture path of this machine is the
  // profile screen's concern.
  const std::optional<QString> address = resolveAvatarUrl(state.user);
  avatar->showSource(address);
  row->addWidget(avatar, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(6);
  auto* badge = textLabel(homeRoleTitle(roleKey_, code), 12, true, Qt::white, panel);
  badge->setObjectName(u"homeRoleBadge"_s);
  badge->setStyleSheet(
      u"QLabel { background: rgba(255,255,255,46); border-radius: 10px; padding: 3px 10px; }"_s);
  // With an alignment the badge stays as wide as its text; without one its background would fill
  // the column. Leading follows the reading direction, so it sits on the right in a right-to-left
  // layout.
  texts->addWidget(badge, 0, Qt::AlignLeading);
  // At 16:30 with nobody signed in, English gives "Good Afternoon، Medical User 👋"; the Arabic
  // comma is used in both languages. The hour is read once, so the greeting, like the date below,
  // stays until the next rebuild.
  const QString greeting = homeGreeting(clock_.now().toLocalTime().time().hour()).pick(code) +
                           u"، "_s + homeDisplayName(state.user) + u" 👋"_s;
  auto* greetingLine = elidedLabel(greeting, 22, true, Qt::white, panel);
  greetingLine->setObjectName(u"homeGreeting"_s);
  texts->addWidget(greetingLine);
  auto* date = textLabel(formatDate(clock_.now().toLocalTime().date(), kLongDatePattern, code), 13,
                         false, QColor(255, 255, 255, 210), panel);
  date->setObjectName(u"homeDate"_s);
  texts->addWidget(date);
  row->addLayout(texts, 1);

  auto* edit = barButton(u"editProfileButton"_s, u"edit"_s, panel);
  edit->setToolTip(Bilingual{u"تعديل الملف"_s, u"Edit Profile"_s}.pick(code));
  connect(edit, &QToolButton::clicked, this, [this] {
    if (router_) router_->push(u"/profile/edit"_s);
  });
  row->addWidget(edit, 0, Qt::AlignTop);
  return panel;
}

// Makes one card per entry of homeFigures(), numbered in that order: "homeFigure0", "homeFigure1"
// and so on. renderFigures() finds the cards again by these names, so the numbering and the inner
// name "figureValue" must stay in step with it.
QWidget* RoleHomeScreen::buildFigures(QStringView code) {
  const Theme& theme = currentTheme();
  const HomeFigureValues values = currentValues();
  std::vector<QWidget*> cells;
  int index = 0;
  for (const HomeFigure& figure : homeFigures(group_, values, code)) {
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(iconLabel(figure.icon, figure.colour, 26, inner));
    auto* value = elidedLabel(figure.value, 22, true, figure.colour, inner);
    value->setObjectName(u"figureValue"_s);
    // Counts in the figures font; words ("ONLINE", "مفتوح") in the interface font.
    bool isCount = false;
    // The conversion succeeds only if the whole text is an integer: "42" is a count, "ONLINE" is
    // not.
    figure.value.toLongLong(&isCount);
    // Replaces the font set by elidedLabel(). renderFigures() changes only the text, so the choice
    // made here holds until the next rebuild.
    value->setFont(isCount ? figuresFont(22, QFont::Bold) : interfaceFont(20, QFont::Bold));
    column->addWidget(value);
    auto* label = elidedLabel(figure.label, 13, false, theme.colors.subdued, inner);
    label->setObjectName(u"figureLabel"_s);
    column->addWidget(label);
    auto* card = new AppCard(inner);
    card->setObjectName(u"homeFigure%1"_s.arg(index++));
    cells.push_back(card);
  }
  QWidget* box = grid(cells, columnsFor(widthClass_, 4, 2, 2), nullptr);
  // Replaces the general name "tileGrid" that grid() gave the box, as the other sections do with
  // theirs.
  box->setObjectName(u"homeFigures"_s);
  return box;
}

// Starts from the source's figures, or from default values when there is no source, and then
// overwrites the online flag with the live state. Whatever the source says about being online is
// therefore not shown.
HomeFigureValues RoleHomeScreen::currentValues() const {
  HomeFigureValues values = source_ ? source_->figures() : HomeFigureValues{};
  values.online = !isOffline();
  return values;
}

// Updates the value texts in place, which spares a full rebuild and leaves the scroll position
// alone. Icons, colours and labels stay as the last rebuild made them.
void RoleHomeScreen::renderFigures() {
  if (!scroll_->widget()) return;
  const QString code = currentLanguageCode();
  const auto figures = homeFigures(group_, currentValues(), code);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    auto* card = scroll_->widget()->findChild<AppCard*>(u"homeFigure%1"_s.arg(i));
    // A figure without a card is skipped; this method does not add cards.
    if (!card) continue;
    // The search starts at the card because each card names its value label alike; from the page
    // it would find the same first label every time.
    if (auto* value = card->findChild<ElidedLabel*>(u"figureValue"_s)) {
      value->setText(figures[i].value);
    }
  }
}

// The role key alone decides which tiles appear, so a change of role shows here only after
// rebuild() has stored the new key.
QWidget* RoleHomeScreen::buildRouteMatrix(QStringView code) {
  const Theme& theme = currentTheme();
  std::vector<QWidget*> cells;
  for (const HomeRouteLink& link : homeRouteLinks(roleKey_, code)) {
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(8);
    auto* circle = new QLabel(inner);
    circle->setFixedSize(48, 48);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(materialIconPixmap(link.icon, link.colour, 26, devicePixelRatioF()));
    QColor tint = link.colour;
    tint.setAlpha(26);
    // The ARGB form keeps the alpha, which the plain name() would drop: the colour 0x0088FE with
    // alpha 26 becomes "#1a0088fe", a tint of about one tenth. The radius of 24 is half the fixed
    // size of 48, which makes the square a circle.
    circle->setStyleSheet(
        u"QLabel { background: %1; border-radius: 24px; }"_s.arg(tint.name(QColor::HexArgb)));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto* label = elidedLabel(link.label, 13, true, theme.colors.onSurface, inner);
    label->setObjectName(u"tileLabel"_s);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* card = new AppCard(inner);
    card->setObjectName(u"routeTile:"_s + link.routePath);
    card->setMinimumHeight(104);
    // Copied for the tap handler, which runs long after the list that this loop walks over is
    // gone.
    const QString path = link.routePath;
    card->setOnTap([this, path] {
      if (router_) router_->push(path);
    });
    cells.push_back(card);
  }
  // Eight tiles, for example, fill rows of 6 and 2 when wide, 4 and 4 when medium, and 3, 3 and 2
  // when narrow.
  QWidget* box = grid(cells, columnsFor(widthClass_, 6, 4, 3), nullptr);
  box->setObjectName(u"homeRouteMatrix"_s);
  return box;
}

// Each tile has two actions on the same path: tapping the card opens the page, and the small
// button copies its address. The role filter is applied by visiblePortalLinks(), so nothing is
// checked again here.
QWidget* RoleHomeScreen::buildPortalLinks(QStringView code) {
  const Theme& theme = currentTheme();
  auto* section = new QWidget();
  section->setObjectName(u"homePortalLinks"_s);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(sectionHeading(
      u"open_in_browser"_s,
      Bilingual{u"البوابات والمنصات السحابية المتقدمة"_s, u"Integrated Cloud Web Portals"_s}.pick(
          code),
      Bilingual{u"انقر للفتح بالمتصفح"_s, u"Tap to open in browser"_s}.pick(code), section));
  std::vector<QWidget*> cells;
  for (const WebPortalLink& link : visiblePortalLinks(roleKey_, code)) {
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 10, 10, 14);
    column->setSpacing(4);
    auto* top = new QHBoxLayout();
    top->addWidget(iconLabel(link.icon, link.colour, 26, inner));
    top->addStretch(1);
    auto* copy = new QToolButton(inner);
    copy->setObjectName(u"copyLink:"_s + link.webPath);
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setIcon(materialIcon(u"content_copy", theme.colors.subdued));
    copy->setToolTip(Bilingual{u"نسخ الرابط"_s, u"Copy link"_s}.pick(code));
    // Both handlers below capture this copy by value, since the link itself lives only as long as
    // the loop.
    const QString path = link.webPath;
    connect(copy, &QToolButton::clicked, this, [this, path] { copyPortalLink(path); });
    top->addWidget(copy);
    column->addLayout(top);
    // Pushes the texts to the bottom, so a tile taller than its content keeps the spare room
    // between the icon and the title.
    column->addStretch(1);
    addTileTexts(column, link.title, link.subtitle, inner);
    auto* card = new AppCard(inner);
    card->setObjectName(u"portalTile:"_s + link.webPath);
    card->setMinimumHeight(128);
    card->setOnTap([this, path] { openPortalPage(path); });
    cells.push_back(card);
  }
  QWidget* box = grid(cells, columnsFor(widthClass_, 4, 3, 2), section);
  box->setObjectName(u"homePortalGrid"_s);
  layout->addWidget(box);
  return section;
}

// Takes no account of the role, only of the language. Its tiles open through openPortalPage() just
// as the portal links do, but have no copy button.
QWidget* RoleHomeScreen::buildGuides(QStringView code) {
  const Theme& theme = currentTheme();
  auto* section = new QWidget();
  section->setObjectName(u"homeGuides"_s);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(sectionHeading(
      u"school"_s,
      Bilingual{u"أدلة التشغيل والتوثيق المرجعي"_s, u"Standard Operating Procedures & Guides"_s}
          .pick(code),
      {}, section));
  std::vector<QWidget*> cells;
  for (const WebPortalLink& guide : setupGuides(code)) {
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(iconLabel(guide.icon, guide.colour, 28, inner));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    addTileTexts(texts, guide.title, guide.subtitle, inner);
    row->addLayout(texts, 1);
    // The layout mirrors positions but not the drawing of an icon, so the arrow that points
    // onwards in the reading direction is chosen by hand.
    row->addWidget(iconLabel(isRightToLeft() ? u"chevron_left"_s : u"chevron_right"_s,
                             theme.colors.subdued, 22, inner));
    auto* card = new AppCard(inner);
    card->setObjectName(u"guideTile:"_s + guide.webPath);
    const QString path = guide.webPath;
    card->setOnTap([this, path] { openPortalPage(path); });
    cells.push_back(card);
  }
  // The four guides make one row when wide and two rows of two otherwise.
  QWidget* box = grid(cells, columnsFor(widthClass_, 4, 2, 2), section);
  box->setObjectName(u"homeGuideGrid"_s);
  layout->addWidget(box);
  return section;
}

// Only the pill follows the connection state, and it is read at build time; the connectivity
// signal keeps it current by way of rebuild(). The two rows below it are fixed texts that read no
// state.
QWidget* RoleHomeScreen::buildStatusCard(QStringView code) {
  const Theme& theme = currentTheme();
  auto* inner = new QWidget();
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(18, 14, 18, 14);
  column->setSpacing(10);
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  header->addWidget(iconLabel(u"bolt"_s, QColor(0xFF, 0xC1, 0x07), 22, inner));
  header->addWidget(textLabel(
      Bilingual{u"حالة البث والخدمات السحابية"_s, u"Live System Operations Stream"_s}.pick(code),
      15, true, theme.colors.onSurface, inner));
  header->addStretch(1);
  const bool online = !isOffline();
  auto* pill = textLabel(homeConnectionText(online).pick(code), 11, true, Qt::white, inner);
  pill->setObjectName(u"homeStatusPill"_s);
  pill->setStyleSheet(u"QLabel { background: %1; border-radius: 9px; padding: 2px 10px; }"_s.arg(
      homeConnectionColour(online).name()));
  header->addWidget(pill);
  column->addLayout(header);
  auto* divider = new QFrame(inner);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name()));
  column->addWidget(divider);
  // Title and subtitle carry both languages and are picked in the loop; the text on the right is a
  // single string shown in either language.
  struct StatusRow {
    const char* icon;
    QColor colour;
    Bilingual title;
    Bilingual subtitle;
    QString right;
  };
  const StatusRow rows[] = {
      {"shield",
       QColor(0x16, 0xC6, 0x0C),
       {u"محرك العزل السحابي (Tenant Isolation)"_s, u"Multi-Tenant Boundary Verified"_s},
       {u"بيانات المنشأة مفصولة ومشفرة ومؤمنة بالكامل."_s,
        u"Database isolation context locked to your active facility."_s},
       u"Active"_s},
      {"sync",
       QColor(0x00, 0x88, 0xFE),
       {u"محرك المزامنة التلقائية (Zorel AES Engine)"_s, u"Offline Data Storage Ready"_s},
       {u"يتم حفظ كافة العمليات محلياً ومزامنتها تلقائياً عند عودة الإنترنت."_s,
        u"All local operations queue to AES-256 encrypted Zorel boxes."_s},
       u"Sync OK"_s},
  };
  for (const StatusRow& status : rows) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    // Aligned to the top so that the icon stays beside the title when the subtitle wraps onto more
    // lines.
    row->addWidget(iconLabel(QString::fromLatin1(status.icon), status.colour, 24, inner), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(textLabel(status.title.pick(code), 14, true, theme.colors.onSurface, inner));
    auto* subtitle = textLabel(status.subtitle.pick(code), 12, false, theme.colors.subdued, inner);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(textLabel(status.right, 12, false, theme.colors.subdued, inner), 0,
                   Qt::AlignTop);
    column->addLayout(row);
  }
  auto* card = new AppCard(inner);
  card->setObjectName(u"homeStatusCard"_s);
  return card;
}

// Common end of the refresh button, the pull gesture and the first load. Without a source, as in
// the general group, it does nothing.
void RoleHomeScreen::refreshHomeForRole() {
  if (source_) source_->refresh();
}

void RoleHomeScreen::openPortalPage(const QString& webPath) {
  const QString address = portalAddress(webPath);
  // The browser call finishes later, when the page may already be gone. The coroutine therefore
  // works on its own copy of the address and checks this pointer before showing a message.
  QPointer<RoleHomeScreen> self(this);
  launch([self, address]() -> QCoro::Task<> {
    const bool opened = co_await openExternalUrl(address);
    // Success needs no message. On failure the language is read at that moment, not when the tile
    // was tapped.
    if (!opened && self) {
      showErrorMessage(self, couldNotLaunchText().pick(currentLanguageCode()) + address);
    }
  });
}

// Builds the address the same way as openPortalPage(), so the copied text is what a tap on the
// tile would open.
void RoleHomeScreen::copyPortalLink(const QString& webPath) {
  copyToClipboard(portalAddress(webPath));
  showSuccessMessage(this, linkCopiedText().pick(currentLanguageCode()),
                     kCopiedConfirmationDuration);
}

void RoleHomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The content may have been built before the page was placed in its window, when the measured
  // width was another one, so the class is checked again on showing.
  if (currentWidthClass() != widthClass_) rebuild();
}

void RoleHomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds only when a class boundary is crossed: going from 1150 to 1101 keeps the content, and
  // one pixel less switches to medium and builds it anew.
  if (currentWidthClass() != widthClass_) rebuild();
}

}  // namespace hc
