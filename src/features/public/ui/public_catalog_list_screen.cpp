/*
 * Shows one public catalogue as a searchable list that grows while it is scrolled. A static table
 * gives each kind its colours, icon and texts; build() lays out the widgets from it and
 * retranslate() fills in the texts. Typing and scrolling only send requests to the notifier, whose
 * state comes back through render(), which picks the page and either extends the list or builds it
 * again. The rows last handed to the list are remembered for that choice, and clearing them is how
 * a change of language or role forces new row widgets.
 */
#include "features/public/ui/public_catalog_list_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/public/state/public_catalog_notifier.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/separated_list_view.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Decides which widgets build() makes for the empty page: textOnly has no icon and a smaller,
// normal font, while iconAndTwoLines adds the kTryAgain line below the text.
enum class EmptyLook { iconAndText, iconAndTwoLines, textOnly };

// The accent colours the bar, the band, the spinners, the row icon and the footer; searchAccent
// goes to the search field alone and differs only for radiology. Without a footer a row has
// neither the divider nor the line below it, which is also where the role button sits.
struct CatalogLook {
  Bilingual title;
  Bilingual hint;
  QColor accent;
  QColor searchAccent;
  const char16_t* icon;
  std::optional<Bilingual> footer;
  EmptyLook emptyLook;
  Bilingual emptyText;
};

const QColor kBlue{0x00, 0x88, 0xFE};
const QColor kRed{0xD6, 0x3B, 0x3B};
const QColor kGreen{0x16, 0xC6, 0x0C};
const QColor kAmber{0xF5, 0x9E, 0x0B};
const QColor kClaimOrange{0xF5, 0x7C, 0x00};         // orange 700
const QColor kClaimMessageOrange{0xEF, 0x6C, 0x00};  // orange 800

const Bilingual kNoRecords{u"No records found."_s, u"No records found."_s};
const Bilingual kTryAgain{u"حاول تعديل كلمات البحث."_s, u"Try adjusting your search criteria."_s};
const Bilingual kAddToShelf{u"إضافة للرف"_s, u"Add to Shelf"_s};
const Bilingual kClaimProduct{u"طلب ملكية"_s, u"Claim Product"_s};
// The same key is used to look the opener up and to run it, so both must go on using this
// constant.
const QString kShelfOpener = u"addCatalogDrugToShelfAction"_s;
const Bilingual kClaimSent{u"تم إرسال طلب الملكية للإدارة."_s, u"Claim Request Sent."_s};

// The looks are function statics, built on the first call and kept until the program ends, so
// callers may hold the returned reference.
const CatalogLook& lookOf(PublicCatalog catalog) {
  static const CatalogLook medications{
      {u"الدليل الدوائي الموحد"_s, u"Medications Guide"_s},
      {u"ابحث في الدليل الدوائي..."_s, u"Search Medications Guide..."_s},
      kBlue,
      kBlue,
      u"medication",
      Bilingual{u"عرض التفاصيل"_s, u"View Details"_s},
      EmptyLook::iconAndText,
      {u"لم يتم العثور على أدوية."_s, u"No records found."_s}};
  static const CatalogLook diagnoses{{u"الأمراض والحالات"_s, u"Conditions & Diseases"_s},
                                     {u"البحث في الحالات والأمراض..."_s, u"Search Conditions..."_s},
                                     kRed,
                                     kRed,
                                     u"coronavirus",
                                     std::nullopt,
                                     EmptyLook::textOnly,
                                     kNoRecords};
  static const CatalogLook procedures{
      {u"دليل الإجراءات والجراحات"_s, u"Procedures & Surgeries"_s},
      {u"Search Procedures & Surgeries..."_s, u"Search Procedures & Surgeries..."_s},
      kGreen,
      kGreen,
      u"healing",
      std::nullopt,
      EmptyLook::textOnly,
      kNoRecords};
  static const CatalogLook labs{{u"دليل المختبرات"_s, u"Laboratory Guide"_s},
                                {u"Search Lab Tests..."_s, u"Search Lab Tests..."_s},
                                kBlue,
                                kBlue,
                                u"science",
                                std::nullopt,
                                EmptyLook::textOnly,
                                kNoRecords};
  static const CatalogLook radiology{{u"دليل الأشعة والتصوير"_s, u"Radiology & Imaging"_s},
                                     {u"Search Scans..."_s, u"Search Scans..."_s},
                                     kAmber,
                                     kBlue,
                                     u"document_scanner",
                                     std::nullopt,
                                     EmptyLook::textOnly,
                                     kNoRecords};
  static const CatalogLook instruments{
      {u"الأدوات والمزروعات الطبية"_s, u"Instruments & Implants"_s},
      {u"البحث في الأدوات الجراحية..."_s, u"Search Surgical Instruments..."_s},
      kGreen,
      kGreen,
      u"construction",
      Bilingual{u"مواصفات الأداة"_s, u"View Specs"_s},
      EmptyLook::iconAndTwoLines,
      {u"لم يتم العثور على سجلات."_s, u"No records found."_s}};
  static const CatalogLook devices{
      {u"الأجهزة والدعامات الطبية"_s, u"Assisted Devices"_s},
      {u"البحث في الأجهزة المساعدة..."_s, u"Search Medical Devices..."_s},
      kGreen,
      kGreen,
      u"accessible_forward",
      Bilingual{u"عرض الجهاز"_s, u"View Device"_s},
      EmptyLook::iconAndText,
      {u"لم يتم العثور على سجلات."_s, u"No records found."_s}};
  // There is no default case, so a compiler can warn when a kind is added without a look; a value
  // outside the enum falls through to labs.
  switch (catalog) {
    case PublicCatalog::medications: return medications;
    case PublicCatalog::diagnoses: return diagnoses;
    case PublicCatalog::procedures: return procedures;
    case PublicCatalog::labs: return labs;
    case PublicCatalog::radiology: return radiology;
    case PublicCatalog::instruments: return instruments;
    case PublicCatalog::devices: return devices;
  }
  return labs;
}

// The accent band under the app bar, its bottom corners rounded.
class SearchBand : public QWidget {
 public:
  SearchBand(QColor colour, QWidget* parent) : QWidget(parent), colour_(std::move(colour)) {}

 protected:
  // Each bottom corner is a curve whose control point is the corner itself. In a band 400 wide and
  // 80 high the right edge runs straight down to y = 56 and the curve meets the bottom at x = 376.
  // The area outside the curves is left unpainted, so whatever lies behind the band shows there.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const double radius = 24;
    QPainterPath path;
    path.moveTo(area.topLeft());
    path.lineTo(area.topRight());
    path.lineTo(area.right(), area.bottom() - radius);
    path.quadTo(area.bottomRight(), QPointF(area.right() - radius, area.bottom()));
    path.lineTo(area.left() + radius, area.bottom());
    path.quadTo(area.bottomLeft(), QPointF(area.left(), area.bottom() - radius));
    path.closeSubpath();
    painter.fillPath(path, colour_);
  }

 private:
  QColor colour_;
};

// The kind's icon on a 10 % tint: the row's leading tile and the empty page's
// circle.
QLabel* iconTile(const QString& objectName, const char16_t* icon, const QColor& colour,
                 int iconSize, int side, int radius, QWidget* parent) {
  auto* tile = new QLabel(parent);
  tile->setObjectName(objectName);
  tile->setFixedSize(side, side);
  tile->setAlignment(Qt::AlignCenter);
  // Rendered for the parent's pixel ratio, so that the icon stays sharp on high-density screens.
  tile->setPixmap(materialIconPixmap(icon, colour, iconSize, parent->devicePixelRatioF()));
  // The alpha 26/255 is about 0.10. A radius of half the side gives the circle (100 and 50 on the
  // empty page), a smaller one a rounded square (56 and 14 in a row).
  tile->setStyleSheet(
      u"background: %1; border-radius: %2px;"_s.arg(styleSheetRgba(colour, 26.0 / 255.0))
          .arg(radius));
  return tile;
}

}  // namespace

PublicCatalogListScreen::PublicCatalogListScreen(Router& router, PublicCatalog catalog,
                                                 QWidget* parent)
    : QWidget(parent), router_(router), catalog_(catalog) {
  setObjectName(u"publicCatalogListScreen"_s);
  // The notifier is looked up by the endpoint of the catalogue. The methods that use it later test
  // the pointer first.
  notifier_ = &publicCatalogFamily().get(publicCatalogPaths(catalog).endpoint);
  const AuthState& auth = authNotifier().state();
  // Signed out counts as an empty role, which matches neither of the roles that get a button. The
  // role is read before any row is built, since buildRoleAction() depends on it.
  role_ = auth.user ? auth.user->role : QString();
  build();
  // Connected after build(), because render() needs the pages and the list to exist.
  connect(notifier_, &PublicCatalogNotifier::stateChanged, this,
          [this](const PublicCatalogState& state) { render(state); });
  if (catalog_ == PublicCatalog::medications) {
    // The row actions follow sign-in and sign-out.
    connect(&authNotifier(), &AuthNotifier::stateChanged, this, [this](const AuthState& state) {
      const QString role = state.user ? state.user->role : QString();
      // Other changes of the sign-in state leave the rows alone. When the role does change, the
      // remembered rows are cleared first; otherwise render() would find the same items and return
      // without replacing the buttons.
      if (role == role_) return;
      role_ = role;
      shownRows_.clear();
      if (notifier_) render(notifier_->state());
    });
  }
  followLanguage(this, [this] { retranslate(); });
}

QString PublicCatalogListScreen::shownPage() const {
  // The indexes follow the order in which build() adds the pages: loading, empty, list. render()
  // relies on the same numbers, so a page added in between shifts both.
  switch (pages_->currentIndex()) {
    case 0: return u"loading"_s;
    case 1: return u"empty"_s;
    default: return u"list"_s;
  }
}

// Lays out the bar, the search band and the three pages. The title, the search hint and the
// empty-page texts stay blank here, because retranslate() sets them for the current language.
void PublicCatalogListScreen::build() {
  const CatalogLook& look = lookOf(catalog_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ColouredAppBar top = makeColouredAppBar(u"publicCatalogBar"_s, look.accent, this);
  QToolButton* drawer = makeAppBarButton(u"drawerButton"_s, 22, top.bar);
  drawer->setIcon(materialIcon(u"menu", Qt::white));
  connect(drawer, &QToolButton::clicked, this, [this] {
    // Outside an AppShell the lookup gives null and the press does nothing.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  top.row->addWidget(drawer);
  title_ = makeAppBarTitle(u"publicCatalogTitle"_s, top.bar);
  top.row->addWidget(title_, 1);
  column->addWidget(top.bar);

  band_ = new SearchBand(look.accent, this);
  band_->setObjectName(u"publicCatalogSearchBand"_s);
  auto* bandRow = new QVBoxLayout(band_);
  bandRow->setContentsMargins(16, 4, 16, 20);
  search_ = new DebouncedSearchField(QString(), look.searchAccent, band_);
  search_->setObjectName(u"publicCatalogSearch"_s);
  // The field reports the text after its own delay, so there is no further timer here. Only the
  // query is set; the other search options keep their defaults, unlike in maybeLoadMore().
  connect(search_, &DebouncedSearchField::searchChanged, this, [this](const QString& text) {
    if (notifier_) fireAndForget(notifier_->search({.query = text}));
  });
  bandRow->addWidget(search_);
  column->addWidget(band_);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"publicCatalogPages"_s);

  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  auto* spinner = new ProgressSpinner(look.accent, 36, loading);
  spinner->setObjectName(u"publicCatalogProgress"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  loadingColumn->addStretch(1);
  pages_->addWidget(loading);

  auto* empty = new QWidget(pages_);
  empty->setObjectName(u"publicCatalogEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->setContentsMargins(24, 24, 24, 24);
  emptyColumn->setSpacing(0);
  emptyColumn->addStretch(1);
  const QColor grey = currentTheme().colors.subdued;
  if (look.emptyLook != EmptyLook::textOnly) {
    QLabel* circle = iconTile(u"publicCatalogEmptyIcon"_s, look.icon, grey, 60, 100, 50, empty);
    emptyColumn->addWidget(circle, 0, Qt::AlignCenter);
    emptyColumn->addSpacing(16);
  }
  auto* emptyText = new QLabel(empty);
  emptyText->setObjectName(u"publicCatalogEmptyText"_s);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyText->setWordWrap(true);
  emptyText->setFont(look.emptyLook == EmptyLook::textOnly ? interfaceFont(14, QFont::Normal)
                                                           : interfaceFont(18, QFont::Bold));
  emptyText->setStyleSheet(u"color: %1;"_s.arg(grey.name()));
  emptyColumn->addWidget(emptyText);
  // Only the instruments catalogue uses this look. For the other kinds the second line is not
  // made, which is why retranslate() tests its pointer.
  if (look.emptyLook == EmptyLook::iconAndTwoLines) {
    emptyColumn->addSpacing(8);
    emptySecondLine_ = new QLabel(empty);
    emptySecondLine_->setObjectName(u"publicCatalogEmptyHint"_s);
    emptySecondLine_->setAlignment(Qt::AlignCenter);
    emptySecondLine_->setWordWrap(true);
    emptySecondLine_->setFont(interfaceFont(14, QFont::Normal));
    emptySecondLine_->setStyleSheet(u"color: %1;"_s.arg(grey.name()));
    emptyColumn->addWidget(emptySecondLine_);
  }
  emptyColumn->addStretch(1);
  pages_->addWidget(empty);

  list_ = new SeparatedListView(pages_);
  list_->setObjectName(u"publicCatalogList"_s);
  // Scrolling is what asks for the next page; maybeLoadMore() decides whether the position is
  // close enough to the end.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
  pages_->addWidget(list_);
  column->addWidget(pages_, 1);
}

// Sets the texts that live outside the rows, then has the rows made anew. Clearing the remembered
// rows must come before render(), which would otherwise see an unchanged list and keep the old
// texts.
void PublicCatalogListScreen::retranslate() {
  const bool arabic = appLocalizations().isArabic();
  const CatalogLook& look = lookOf(catalog_);
  title_->setText(look.title.pick(arabic));
  search_->setHint(look.hint.pick(arabic));
  if (auto* text = findChild<QLabel*>(u"publicCatalogEmptyText"_s))
    text->setText(look.emptyText.pick(arabic));
  if (emptySecondLine_) emptySecondLine_->setText(kTryAgain.pick(arabic));
  // Rows carry texts and arrows of the language: build them again.
  shownRows_.clear();
  if (notifier_) render(notifier_->state());
}

// Loading takes precedence over items, so a state with both shows the spinner. Otherwise the new
// items are compared with the remembered ones: 20 shown and 40 new with the same first 20 is an
// extension, while 15 new ones or a changed row mean a rebuild. Nothing remembered also means a
// rebuild, since an empty beginning would match any list.
void PublicCatalogListScreen::render(const PublicCatalogState& state) {
  if (state.isLoading) {
    pages_->setCurrentIndex(0);
    // Forgetting the rows makes the next non-empty result go through setItems(), even if it equals
    // the list from before the loading.
    shownRows_.clear();
    shownLoadingMore_ = false;
    return;
  }
  if (state.items.empty()) {
    pages_->setCurrentIndex(1);
    shownRows_.clear();
    shownLoadingMore_ = false;
    return;
  }
  pages_->setCurrentIndex(2);
  // The progress row counts as one more item: 20 rows with a page on its way make 21.
  const int count = static_cast<int>(state.items.size()) + (state.isLoadingMore ? 1 : 0);
  // A next page (or its progress row) below the rows shown keeps their
  // widgets and the scroll position; anything else builds the list again.
  const bool appended = !shownRows_.empty() && state.items.size() >= shownRows_.size() &&
                        std::equal(shownRows_.begin(), shownRows_.end(), state.items.begin());
  // Same rows and same progress row: the list is left untouched, so a repeated state does not
  // rebuild widgets.
  if (appended && state.items.size() == shownRows_.size() &&
      state.isLoadingMore == shownLoadingMore_)
    return;
  // The builder holds its own copy of the rows, because the list can build rows after this call
  // has returned, when the state passed in may be gone. The local vector is moved into shownRows_
  // at the end without affecting that copy.
  std::vector<Json> rows = state.items;
  const bool loadingMore = state.isLoadingMore;
  auto builder = [this, rows, loadingMore](int index) -> QWidget* {
    // Only the progress row has an index past the last item.
    if (index >= static_cast<int>(rows.size())) {
      auto* holder = new QWidget;
      holder->setObjectName(u"publicCatalogMoreProgress"_s);
      auto* row = new QHBoxLayout(holder);
      row->setContentsMargins(0, 8, 0, 8);
      row->addWidget(new ProgressSpinner(lookOf(catalog_).accent, 28, holder), 0, Qt::AlignCenter);
      return holder;
    }
    return buildRow(rows[static_cast<std::size_t>(index)]);
  };
  if (appended) {
    // The third argument is the first index that changes. With 20 rows shown it is 20, the place
    // of the former progress row, which gives way to the first new item. It must be read before
    // shownRows_ is replaced below.
    list_->updateItems(count, builder, static_cast<int>(shownRows_.size()));
  } else {
    list_->setItems(count, builder);
  }
  shownRows_ = std::move(rows);
  shownLoadingMore_ = loadingMore;
}

void PublicCatalogListScreen::maybeLoadMore() {
  // While rows are still to be built, the scroll range does not yet cover the whole list, and its
  // end would be mistaken for the end of the items.
  if (!notifier_ || list_->builtCount() < list_->itemCount()) return;
  QScrollBar* bar = list_->verticalScrollBar();
  if (bar->maximum() <= 0) return;
  // Asks 200 px before the end, so with a maximum of 3000 from position 2800 on. A range of zero
  // has been ruled out above, since every position would then count as the end.
  if (bar->value() >= bar->maximum() - 200) fireAndForget(notifier_->search({.loadMore = true}));
}

// Builds the content first and wraps it in a card that opens the detail page. Language, colours
// and role are read once, at build time, so a row never updates itself; a change reaches it only
// when the list is built again.
QWidget* PublicCatalogListScreen::buildRow(const Json& row) {
  const CatalogLook& look = lookOf(catalog_);
  const bool arabic = appLocalizations().isArabic();
  const ThemeColors& colors = currentTheme().colors;

  auto* content = new QWidget;
  content->setObjectName(u"publicCatalogRow"_s);
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(16, 16, 16, 16);
  line->setSpacing(16);
  // Aligned to the top, so the tile stays beside the title when the texts wrap over several lines.
  line->addWidget(iconTile(u"publicCatalogRowIcon"_s, look.icon, look.accent, 32, 56, 14, content),
                  0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  auto* title = new QLabel(publicRowTitle(catalog_, row, arabic), content);
  title->setObjectName(u"publicCatalogRowTitle"_s);
  title->setWordWrap(true);
  title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  title->setFont(interfaceFont(16, QFont::Bold));
  title->setStyleSheet(u"color: %1;"_s.arg(colors.onSurface.name()));
  texts->addWidget(title);
  auto* subtitle = new QLabel(publicRowSubtitle(catalog_, row, arabic), content);
  subtitle->setObjectName(u"publicCatalogRowSubtitle"_s);
  subtitle->setWordWrap(true);
  subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  subtitle->setFont(interfaceFont(13, QFont::Normal));
  subtitle->setStyleSheet(u"color: %1;"_s.arg(colors.subdued.name()));
  if (catalog_ == PublicCatalog::labs) {
    // At most four lines, cut with an ellipsis.
    const QFontMetrics metrics(subtitle->font());
    subtitle->setMaximumHeight(metrics.lineSpacing() * 4);
  }
  texts->addWidget(subtitle);

  if (look.footer) {
    texts->addSpacing(6);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1; border: none;"_s.arg(colors.faintOutline.name()));
    texts->addWidget(divider);
    texts->addSpacing(4);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    if (catalog_ == PublicCatalog::medications) {
      // A null result means that the role has no action; the stretch that follows still pushes the
      // label and its arrow to the far side.
      if (QWidget* action = buildRoleAction(row, content)) footer->addWidget(action);
    }
    footer->addStretch(1);
    auto* label = new QLabel(look.footer->pick(arabic), content);
    label->setObjectName(u"publicCatalogRowFooter"_s);
    label->setFont(interfaceFont(12, QFont::Bold));
    label->setStyleSheet(u"color: %1;"_s.arg(look.accent.name()));
    footer->addWidget(label);
    auto* arrow = new QLabel(content);
    // Arabic reads from right to left, so onward points the other way.
    arrow->setPixmap(materialIconPixmap(arabic ? u"arrow_back" : u"arrow_forward", look.accent, 14,
                                        content->devicePixelRatioF()));
    footer->addWidget(arrow);
    texts->addLayout(footer);
  }
  line->addLayout(texts, 1);

  auto* card = new AppCard(content);
  card->setObjectName(u"publicCatalogCard"_s);
  // Worked out now and copied into the handler, because the row reference is not valid for as long
  // as the card. The router is used by reference and must outlive the screen.
  const QString path = publicRowDetailPath(catalog_, row);
  card->setOnTap([this, path] { router_.push(path); });
  return card;
}

// Gives a pharmacy the shelf button and a supplier the claim button, and null for any other role
// or when signed out. Both buttons are disabled while their action runs, and the style sheet shows
// that with the same colour at half opacity.
QWidget* PublicCatalogListScreen::buildRoleAction(const Json& row, QWidget* parent) {
  const bool arabic = appLocalizations().isArabic();
  const bool pharmacy = role_ == u"PHARMACY"_s;
  const bool supplier = role_ == u"SUPPLIER"_s;
  if (!pharmacy && !supplier) return nullptr;
  auto* button = new QPushButton(parent);
  button->setObjectName(pharmacy ? u"addToShelfButton"_s : u"claimProductButton"_s);
  button->setText(pharmacy ? kAddToShelf.pick(arabic) : kClaimProduct.pick(arabic));
  button->setIcon(materialIcon(pharmacy ? u"add_shopping_cart" : u"bookmark_added", Qt::white));
  button->setIconSize(QSize(16, 16));
  button->setFont(interfaceFont(12, QFont::Bold));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      " border-radius: 6px; padding: 6px 12px; }"
      " QPushButton:disabled { background: %2; }"_s.arg(
          (pharmacy ? kBlue : kClaimOrange).name(),
          styleSheetRgba(pharmacy ? kBlue : kClaimOrange, 0.5)));
  // Copied, since the press comes long after the row reference has gone.
  const Json id = member(row, "id");
  // The list can be rebuilt while an action is under way, which may destroy the button. The
  // guarded pointer then turns null, and the callbacks test it before enabling the button again.
  QPointer<QPushButton> pressed(button);
  if (pharmacy) {
    connect(button, &QPushButton::clicked, this, [this, pressed, id] {
      DialogArguments arguments;
      // An integer id such as 42 travels as a 64-bit number and a string id as text; anything
      // else, null or a fraction included, becomes an empty string.
      arguments.values[u"id"_s] =
          id.is_number_integer()
              ? QVariant(static_cast<qint64>(id.get<long long>()))
              : QVariant(id.is_string() ? QString::fromStdString(id.get<std::string>())
                                        : QString());
      arguments.values[u"arabic"_s] = appLocalizations().isArabic();
      // Disabled only when an opener is registered, because the callback that enables the button
      // again is handed to that opener. Without one, nothing would call it.
      if (featureDialogRegistry().findOpener(kShelfOpener)) {
        // The pharmacy's action calls back once the addition has ended: one
        // press is one addition.
        pressed->setEnabled(false);
        // The variant holds exactly std::function<void()>, so the receiver has to ask for that
        // type; a bare lambda type would not be found.
        arguments.values[u"onDone"_s] = QVariant::fromValue(std::function<void()>([pressed] {
          if (pressed) pressed->setEnabled(true);
        }));
      }
      runAreaOpener(this, kShelfOpener, kShelfOpener, arguments);
    });
  } else {
    connect(button, &QPushButton::clicked, this, [this, pressed, id] {
      // The claim goes on in the background and its outcome lands in the
      // partner workspace; the button waits for it, so one press is one claim.
      pressed->setEnabled(false);
      PartnerPortalNotifier& partners = partnerPortal().watch(this);
      // A lambda coroutine keeps its captures in the lambda object and not in the coroutine frame,
      // so the lambda itself is passed to launch() instead of a task already started. The screen
      // is not captured: after the wait only the button is touched, and only if it still exists.
      launch([&partners, pressed, id]() -> QCoro::Task<> {
        co_await partners.claimCatalogProduct(id);
        if (pressed) pressed->setEnabled(true);
      });
      // Shown as soon as the claim has been started, without waiting for its outcome.
      showMessage(this, {kClaimSent.pick(appLocalizations().isArabic()), kClaimMessageOrange});
    });
  }
  return button;
}

}  // namespace hc
