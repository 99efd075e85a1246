/*
 * Builds the supplier's landing page once, in the constructor, and from then on updates it in
 * place. Two paths keep it current: a notifier state change goes to render(), which compares the
 * dashboard with the copy in shownDashboard_ and refills the figure, the badge and the product
 * rows; a language change goes to retranslate() and then to render() with that copy cleared. The
 * builders enter the page's fixed labels in labels_ without a text, and retranslate() fills them
 * in. The orders tile has to be built before the first render(), because building it creates
 * badge_. Taps leave through moveToTab_ or the router.
 */
#include "features/partners/ui/supplier_command_centre.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/supplier_partner_dashboard.h"
#include "shell/navigation/router.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kCentreBlue(0x00, 0x88, 0xFE);
const QColor kCentreOrange(0xFF, 0x98, 0x00);
const QColor kCentreGreen(0x16, 0xC6, 0x0C);
const QColor kCentreRed(0xF4, 0x43, 0x36);
const QColor kCentreIndigo(0x3F, 0x51, 0xB5);

QString centreText(const AppText& text) {
  return appLocalizations().text(text);
}

// The tinted box inside a shortcut's card: the colour as fill and, when
// given, as a border.
class CentreTintBox : public QWidget {
 public:
  CentreTintBox(QColor fill, std::optional<QColor> border, QWidget* parent = nullptr)
      : QWidget(parent), fill_(fill), border_(border) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1-pixel border on whole pixels: in a box 100 wide the path
    // runs from 0.5 to 99.5, so the stroke covers 0 to 100 and is not cut off at the widget's
    // edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(path, fill_);
    if (border_) {
      painter.setPen(QPen(*border_, 1));
      painter.drawPath(path);
    }
  }

 private:
  QColor fill_;
  std::optional<QColor> border_;
};

// The heading comes back without a text. The caller has to enter it in labels_, or it stays blank.
QLabel* centreHeading(const QString& objectName, QWidget* parent) {
  auto* heading = new QLabel(parent);
  heading->setObjectName(objectName);
  heading->setFont(interfaceFont(18, QFont::Bold));
  heading->setWordWrap(true);
  setTextColor(heading, currentTheme().colors.onSurface);
  return heading;
}

QLabel* centreIcon(const QString& icon, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  // The pixmap is rendered for the parent's pixel ratio so that it stays sharp on scaled screens;
  // parent therefore must not be null.
  label->setPixmap(materialIconPixmap(icon, colour, size, parent->devicePixelRatioF()));
  // Lets a press on the glyph fall through to the widget beneath, so the whole tile reacts and not
  // just the area around the icon.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// A missing or non-array "top_drugs" gives an empty result, which render() shows as the empty
// state. The fallback title is looked up in the language of the moment and stored in the line, so
// the lines have to be built again after a language change.
std::vector<TopDrugLine> topDrugLines(const Json& dashboard) {
  std::vector<TopDrugLine> lines;
  const Json& drugs = member(dashboard, "top_drugs");
  if (!drugs.is_array()) return lines;
  for (const Json& drug : drugs) {
    if (!drug.is_object()) continue;
    // The rank is the number of lines kept so far, not the index in the JSON: for [drug, 5, drug]
    // the ranks are 0 and 1, because the skipped entry leaves no gap.
    lines.push_back({static_cast<int>(lines.size()),
                     textOr(drug, "name", centreText(texts::supplierUnknownProduct)),
                     textOr(drug, "strength") + u" • "_s + textOr(drug, "category")});
  }
  return lines;
}

// Only the router is kept, in a guarded pointer. The notifier is reached through the connection
// and the language callback at the end, and both are set up last because they need all the widgets
// built above them.
SupplierCommandCentre::SupplierCommandCentre(Router& router, PartnerPortalNotifier& notifier,
                                             MoveToTab moveToTab, QWidget* parent)
    : QWidget(parent), router_(&router), moveToTab_(std::move(moveToTab)) {
  setObjectName(u"supplierCommandCentre"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* page = new QWidget;
  page->setObjectName(u"supplierCommandCentrePage"_s);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  figure_ = buildPartnerStatCard(QString(), u"0"_s, kCentreBlue, page);
  figure_->setObjectName(u"supplierDrugsFigure"_s);
  // The stat card creates its own title label, so it is looked up by object name to let it follow
  // the language like the others. If the name changes there, the lookup yields null and
  // retranslate() skips the entry.
  labels_.emplace_back(figure_->findChild<QLabel*>(u"partnerStatTitle"_s),
                       &texts::supplierActiveCatalogDrugs);
  column->addWidget(figure_);

  column->addSpacing(24);
  QLabel* quick = centreHeading(u"supplierQuickActionsHeading"_s, page);
  labels_.emplace_back(quick, &texts::supplierQuickActions);
  column->addWidget(quick);
  column->addSpacing(12);
  auto* quickRow = new QHBoxLayout;
  quickRow->setSpacing(12);
  // Both shortcuts get stretch 1 and so share the row's width equally, whatever the length of
  // their labels.
  quickRow->addWidget(buildQuickAction(u"registerProductAction"_s, u"add_box"_s, kCentreBlue,
                                       SupplierPartnerDashboard::productsCatalog),
                      1);
  quickRow->addWidget(buildQuickAction(u"claimProductsAction"_s, u"bookmark_added"_s, kCentreOrange,
                                       SupplierPartnerDashboard::claimsLog),
                      1);
  column->addLayout(quickRow);

  column->addSpacing(32);
  QLabel* operations = centreHeading(u"supplierOperationsHeading"_s, page);
  labels_.emplace_back(operations, &texts::supplierOperations);
  column->addWidget(operations);
  column->addSpacing(12);
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(8);
  tiles->addWidget(
      buildTile(u"soloClinicTile"_s, u"medical_services"_s, kCentreGreen, u"/b2b/deploy/clinic"_s),
      1);
  tiles->addWidget(
      buildTile(u"hospitalTile"_s, u"local_hospital"_s, kCentreRed, u"/b2b/deploy/hospital"_s), 1);
  tiles->addWidget(buildTile(u"networkTile"_s, u"hub"_s, kCentreIndigo, u"/b2b/network"_s), 1);
  // This tile's route is what makes buildTile() create badge_. render() uses badge_ without a null
  // check, so the tile cannot be dropped or given another route on its own.
  tiles->addWidget(
      buildTile(u"ordersTile"_s, u"local_shipping"_s, kCentreGreen, u"/supplier/procurement"_s), 1);
  column->addLayout(tiles);

  column->addSpacing(32);
  QLabel* top = centreHeading(u"supplierTopProductsHeading"_s, page);
  labels_.emplace_back(top, &texts::supplierTopProducts);
  column->addWidget(top);
  column->addSpacing(12);

  drugsBody_ = new QStackedWidget(page);
  EmptyStatePage* empty = buildPartnerEmptyState(u"auto_graph"_s, QString(), drugsBody_);
  labels_.emplace_back(empty->text(), &texts::supplierNoPrescriptionData);
  drugsEmpty_ = empty;
  // The first widget added to a stack becomes its current one, so the empty state shows until
  // render() finds products.
  drugsBody_->addWidget(drugsEmpty_);
  // Rows are keyed by place, not by name, so two products with the same name and strength still
  // have different keys.
  rows_ = new RowListModel<TopDrugLine>(
      [](const TopDrugLine& line) { return QString::number(line.rank); }, this);
  list_ = new LazyListView(drugsBody_);
  list_->setObjectName(u"supplierTopDrugs"_s);
  list_->setPadding(QMargins(0, 0, 0, 0));
  list_->setSpacing(8);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const TopDrugLine& line = rows_->at(index);
        // The fingerprint joins everything in the card that can vary. The language code belongs to
        // it because the chip's words are in neither title nor subtitle. The separator keeps
        // neighbouring fields apart: without it "ab" + "c" and "a" + "bc" would give the same
        // string.
        const QString shown =
            QStringList{line.title, line.subtitle, currentLanguageCode()}.join(u'\x1f');
        static_cast<CardSlot*>(slot)->show(qHash(shown),
                                           [this, &line] { return buildDrugRow(line); });
      });
  drugsBody_->addWidget(list_);
  column->addWidget(drugsBody_);
  column->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"supplierCommandCentreScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  outer->addWidget(scroll);

  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &SupplierCommandCentre::render);
  // The notifier is held in a QPointer because it may be gone when the language changes.
  // retranslate() needs no state and runs either way; clearing shownDashboard_ keeps render() from
  // returning early on an unchanged dashboard.
  followLanguage(this, [this, n = QPointer<PartnerPortalNotifier>(&notifier)] {
    retranslate();
    if (n) {
      shownDashboard_ = nullptr;  // the fallback words follow the language
      render(n->state());
    }
  });
}

// `tab` decides both where the tap leads and which words the label gets. Every tab other than
// productsCatalog gets the claims wording, so a third shortcut needs its own case here.
AppCard* SupplierCommandCentre::buildQuickAction(const QString& objectName, const QString& icon,
                                                 const QColor& colour, int tab) {
  auto* box = new CentreTintBox(withOpacity(colour, 0.1), std::nullopt);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(8);
  column->addWidget(centreIcon(icon, colour, 40, box));
  auto* label = new QLabel(box);
  label->setObjectName(objectName + u"Label"_s);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(label, colour);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  labels_.emplace_back(label, tab == SupplierPartnerDashboard::productsCatalog
                                  ? &texts::supplierRegisterProduct
                                  : &texts::supplierClaimProducts);
  column->addWidget(label);
  auto* card = new AppCard(box);
  card->setObjectName(objectName);
  card->setOnTap([this, tab] {
    if (moveToTab_) moveToTab_(tab);
  });
  return card;
}

// The route serves as the tile's identity: it selects the label text, decides whether the tile
// carries the badge, and is what a tap pushes. All three have to be changed together.
AppCard* SupplierCommandCentre::buildTile(const QString& objectName, const QString& icon,
                                          const QColor& colour, const QString& route) {
  // An alpha of 26 out of 255 is about a tenth, close to the 0.1 the quick actions use; the tiles
  // add a stronger border at 0.3.
  auto* box = new CentreTintBox(QColor(colour.red(), colour.green(), colour.blue(), 26),
                                withOpacity(colour, 0.3));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* iconBox = new QWidget(box);
  iconBox->setFixedSize(44, 32);
  iconBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  QLabel* glyph = centreIcon(icon, colour, 28, iconBox);
  // Centres the 28-pixel glyph in the 44 by 32 box: (44 - 28) / 2 = 8 and (32 - 28) / 2 = 2. The
  // extra width leaves room for the badge in the corner.
  glyph->setGeometry(8, 2, 28, 28);
  if (route == u"/supplier/procurement") {
    badge_ = new PillLabel(iconBox);
    badge_->setObjectName(u"ordersBadge"_s);
    badge_->setColours(Qt::white, currentTheme().colors.error);
    badge_->setFont(interfaceFont(10, QFont::Bold));
    badge_->setContentsMargins(4, 0, 4, 0);
    badge_->hide();
  }
  column->addWidget(iconBox, 0, Qt::AlignHCenter);
  auto* label = new QLabel(box);
  label->setObjectName(objectName + u"Label"_s);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(interfaceFont(11, QFont::Bold));
  setTextColor(label, colour);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A route without an entry here leaves its label out of labels_, and the tile then shows only
  // its icon.
  static const std::pair<QStringView, const AppText*> kTileTexts[] = {
      {u"/b2b/deploy/clinic", &texts::supplierSoloClinic},
      {u"/b2b/deploy/hospital", &texts::supplierHospital},
      {u"/b2b/network", &texts::supplierNetwork},
      {u"/supplier/procurement", &texts::supplierOrders},
  };
  for (const auto& [path, text] : kTileTexts) {
    if (path == route) labels_.emplace_back(label, text);
  }
  column->addWidget(label);
  auto* card = new AppCard(box);
  card->setObjectName(objectName);
  // The route is captured by copy, as the tap comes long after the reference parameter has ended.
  card->setOnTap([this, route] {
    if (router_) router_->push(route);
  });
  return card;
}

// The texts are fixed when the card is built and stay out of labels_, whose raw pointers must
// remain valid as long as the page does; these cards are made by the list's binder instead.
QWidget* SupplierCommandCentre::buildDrugRow(const TopDrugLine& line) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(14);
  row->addWidget(
      new RoundIconBadge(u"medication_liquid"_s, Qt::white, kCentreBlue, 40, 22, content));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(line.title, content);
  title->setObjectName(u"topDrugTitle"_s);
  applyTextStyle(title, TextRole::titleSmall);
  // Set after applyTextStyle() so that this size and weight are the last ones applied to the
  // title.
  title->setFont(interfaceFont(15, QFont::Bold));
  texts->addWidget(title);
  auto* subtitle = new QLabel(line.subtitle, content);
  subtitle->setObjectName(u"topDrugSubtitle"_s);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  // The local layout `texts` does not get in the way here: a name before :: is looked up among
  // namespaces and types only.
  auto* chip = new PillLabel(centreText(texts::supplierTopTier), content);
  chip->setObjectName(u"topDrugChip"_s);
  chip->setFont(interfaceFont(10, QFont::DemiBold));
  chip->setColours(kCentreBlue, withOpacity(kCentreBlue, 0.12));
  row->addWidget(chip, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content);
  card->setObjectName(u"topDrugCard"_s);
  return card;
}

void SupplierCommandCentre::render(const PartnerPortalState& state) {
  const Json& dashboard = state.supplierDashboard;
  // The state also carries data for other tabs, so many changes leave this dashboard equal;
  // stopping here spares the list and badge a refill.
  if (dashboard == shownDashboard_) return;
  shownDashboard_ = dashboard;
  figure_->setValue(textOr(dashboard, "my_drugs_count", u"0"_s));
  const Json& pending = member(dashboard, "pending_purchase_orders");
  // Anything but an array counts as no pending orders, which hides the badge.
  const std::size_t count = pending.is_array() ? pending.size() : 0;
  badge_->setText(QString::number(count));
  // The badge is in no layout, so it is sized and placed by hand after each text change. It is at
  // least as wide as its height of 18 and ends at the box's right edge: in the 44-pixel box an
  // 18-wide badge starts at 26, a 24-wide one at 20.
  badge_->adjustSize();
  badge_->resize(std::max(badge_->width(), 18), 18);
  badge_->move(badge_->parentWidget()->width() - badge_->width(), 0);
  badge_->setVisible(count > 0);
  std::vector<TopDrugLine> lines = topDrugLines(dashboard);
  // The page is chosen before the rows are handed over, since `lines` must not be read after the
  // move.
  drugsBody_->setCurrentWidget(lines.empty() ? drugsEmpty_ : static_cast<QWidget*>(list_));
  rows_->setRows(std::move(lines));
}

void SupplierCommandCentre::retranslate() {
  for (const auto& [label, text] : labels_) {
    if (label) label->setText(centreText(*text));
  }
  // The rows' chips are not in labels_, so each row is bound again to pick up the new language
  // code.
  list_->rebindAll();
}

}  // namespace hc
