/*
 * Shows the pharmacy partner's two tabs, the prescription queue and the searchable shelf, as lists
 * of cards fed from the partner portal notifier. Each state change goes through render(), which
 * fills the two row models; the lists then bind visible rows to slots, and a slot gets a hash of
 * the card's content together with the function that builds the card. Button presses do not edit
 * the cards: they open dialogs or call the notifier, and the result comes back as a new state.
 * Card texts are fixed when a card is built, so a language change has to rebind the rows as well
 * as retranslate the page.
 */
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"

#include "core/async.h"
#include "core/i18n/doctor_name.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/pharmacy/ui/pharmacy_dispensing.h"
#include "features/pharmacy/ui/pharmacy_excel_import_sheet.h"
#include "features/pharmacy/ui/pharmacy_shelf_dialogs.h"
#include "features/pharmacy/ui/pharmacy_ui_texts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace ui = pharmacy_ui_texts;

// Fixed accents that do not follow the theme; the neutral text colours of the cards are taken from
// currentTheme() when each card is built.
const QColor kPharmacyBlue(0x00, 0x88, 0xFE);
const QColor kPharmacySky(0x38, 0xBD, 0xF8);
const QColor kPharmacyGreen(0x16, 0xC6, 0x0C);
const QColor kPharmacyOrange(0xF4, 0x92, 0x0A);
const QColor kPharmacyAmber(0xFF, 0x98, 0x00);
const QColor kPharmacyRed(0xF4, 0x43, 0x36);
const QColor kPharmacyDeepRed(0xD6, 0x3B, 0x3B);
const QColor kPharmacyNoticeFill(0xFF, 0xEC, 0xEC);

bool pharmacyUiArabic() {
  return isArabicUi();
}

// The language is read at the moment of the call. A text stored in a widget therefore stays in the
// old language until retranslate() sets it again or its card is rebuilt.
QString pharmacyPick(const Bilingual& text) {
  return text.pick(pharmacyUiArabic());
}

QLabel* pharmacyLabel(const QString& objectName, const QString& text, int size, int weight,
                      const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, colour);
  return label;
}

// The fill is the text colour itself at the given opacity, so one colour defines the badge. A
// caller that needs an unrelated fill calls setColours() afterwards, as the no-substitution notice
// does.
PillLabel* pharmacyBadge(const QString& objectName, const QString& text, const QColor& colour,
                         double fillOpacity, QWidget* parent) {
  auto* badge = new PillLabel(text, parent);
  badge->setObjectName(objectName);
  badge->setFont(interfaceFont(10, QFont::Bold));
  badge->setContentsMargins(8, 2, 8, 2);
  badge->setRadius(6);
  badge->setColours(colour, withOpacity(colour, fillOpacity));
  return badge;
}

// The button shows an icon without text, so the tip doubles as the accessible name for screen
// readers.
QToolButton* pharmacyIconButton(const QString& objectName, const QString& icon,
                                const QColor& colour, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setIcon(materialIcon(icon, colour));
  button->setIconSize(QSize(22, 22));
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A card with a coloured bar along its leading edge.
class PharmacyEdgeBox : public QWidget {
 public:
  // The edge colour is also published as a dynamic property, which lets it be read from outside
  // without painting the widget.
  PharmacyEdgeBox(const QColor& edge, QWidget* parent = nullptr) : QWidget(parent), edge_(edge) {
    setObjectName(u"prescriptionEdge"_s);
    setProperty("edgeColour", edge);
  }

 protected:
  // The painter does not mirror coordinates for right-to-left layouts, so the bar is placed by
  // hand. In a box 300 pixels wide it covers x 0 to 3 left-to-right and 296 to 299 right-to-left.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.fillRect(rtl ? QRect(width() - 4, 0, 4, height()) : QRect(0, 0, 4, height()), edge_);
  }

 private:
  QColor edge_;
};

// Joins the values a card shows into one string for hashing. The separator is a control character
// not expected in ordinary text, so neighbouring fields cannot run together: "ab", "c" and "a",
// "bc" give different stamps. The language code comes last, so the same row yields another stamp
// after a language switch.
QString pharmacyStamp(std::initializer_list<QString> parts) {
  QStringList all(parts);
  all << currentLanguageCode();
  return all.join(u'\x1f');
}

}  // namespace

// A blank query matches everything. Otherwise the trimmed query must occur as one piece, ignoring
// case, in the name, the strength or the form: " PARA " finds "Paracetamol", but "paracetamol 500"
// finds nothing when the name and the strength hold those words separately.
bool shelfItemMatchesSearch(const PharmacyShelfItem& item, const QString& query) {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return true;
  return item.name.toLower().contains(wanted) || item.strength.toLower().contains(wanted) ||
         item.form.toLower().contains(wanted);
}

// Reaching the safety level already counts as low: with a level of 10, a stock of 10 is low and 11
// is not. An item with both values at 0 is low too.
bool shelfItemIsLow(const PharmacyShelfItem& item) {
  return item.quantityInStock <= item.safetyStockLevel;
}

// A medication id below 1 counts as not set, and the shelf item's own id takes its place:
// medicationId 0 with id 42 leads to the page for 42.
QString shelfMedicationRoute(const PharmacyShelfItem& item) {
  const long long id = item.medicationId >= 1 ? item.medicationId : item.id;
  return u"/public/medications/"_s + pathSegment(QString::number(id));
}

// Builds every widget once; later changes only swap rows, texts and stack pages. Two index rules
// hold throughout: the pages of views_ are added in the order of the tabs, and in queueBody_ and
// shelfBody_ page 0 is the empty state and page 1 the list. render() relies on the second rule,
// the tab connection on the first.
PharmacyPartnerDashboard::PharmacyPartnerDashboard(Router* router, PartnerPortalNotifier* given,
                                                   QWidget* parent)
    : QWidget(parent), notifier_(given ? given : &partnerPortal().watch(this)), router_(router) {
  PartnerPortalNotifier& notifier = *notifier_;
  setObjectName(u"pharmacyPartnerDashboard"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* band = new QWidget(this);
  band->setObjectName(u"pharmacyTabBand"_s);
  band->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the blue on the band itself; a rule without a selector would also reach
  // the tab bar inside it.
  band->setStyleSheet(u"#pharmacyTabBand { background: %1; }"_s.arg(kPharmacyBlue.name()));
  auto* bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(8, 0, 8, 0);
  tabs_ = new QTabBar(band);
  tabs_->setObjectName(u"pharmacyTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::Bold));
  tabs_->setIconSize(QSize(18, 18));
  // Unselected tabs carry a transparent border of the same 3 pixels, so selecting one does not
  // shift its label. The text alpha of 153 out of 255 is 0.6, the opacity retranslate() gives the
  // unselected icons.
  tabs_->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,153); border: none;"
      u" border-bottom: 3px solid transparent; padding: 10px 14px; }"
      u"QTabBar::tab:selected { color: white; border-bottom: 3px solid %1; }"_s.arg(
          kPharmacySky.name()));
  // The tabs start without text or icons because retranslate() sets both; they have to exist
  // before it runs, since it addresses them by index.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  bandRow->addWidget(tabs_, 1);
  column->addWidget(band);

  views_ = new QStackedWidget(this);
  views_->setObjectName(u"pharmacyTabViews"_s);
  column->addWidget(views_, 1);

  // Prescriptions.
  queueBody_ = new QStackedWidget(views_);
  auto* queueEmpty = new EmptyStatePage(u"pharmacyQueueEmpty"_s, u"pharmacyQueueEmptyText"_s, 16);
  queueEmpty->icon()->setPixmap(
      materialIconPixmap(u"receipt_long", theme.colors.subdued, 60, devicePixelRatioF()));
  queueEmpty->text()->setFont(interfaceFont(15, QFont::Bold));
  queueEmpty_ = queueEmpty;
  queueBody_->addWidget(queueEmpty_);
  // Rows are identified by the prescription's id rather than by their position in the queue.
  queueRows_ = new RowListModel<PharmacyPrescription>(
      [](const PharmacyPrescription& p) { return QString::number(p.id); }, this);
  queueList_ = new LazyListView;
  queueList_->setObjectName(u"pharmacyQueueList"_s);
  queueList_->setPadding(QMargins(16, 16, 16, 16));
  queueList_->setSpacing(12);
  queueList_->setModel(
      queueRows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        // This reference points into the model's rows, which the next render() replaces. It serves
        // for this binding only, so the click handlers of the card copy what they need.
        const PharmacyPrescription& p = queueRows_->at(index);
        // Whether a dispense is running is known to the notifier and is not part of the row, so
        // equal rows can still need different cards. That is why the flag goes into the stamp and
        // render() rebinds the queue rows.
        const bool running = notifier_ && notifier_->isDispensing(p.id);
        const QString shown = pharmacyStamp(
            {p.medicationName, p.dose, p.frequency, p.duration, p.status, p.patientName,
             p.doctorName, p.pharmacistQuery.value_or(QString()), QString::number(p.isDaw),
             QString::number(p.requiresSbdmaApproval), QString::number(running)});
        // The hash stands for the card's visible content. A field newly shown on the card has to
        // be added to the stamp too, or a change in it would leave the hash as it was.
        static_cast<CardSlot*>(slot)->show(
            qHash(shown), [this, &p, running] { return buildPrescriptionCard(p, running); });
      });
  queueBody_->addWidget(lazyListPage(queueList_, u"pharmacyQueuePage"_s));
  views_->addWidget(queueBody_);

  // Shelf.
  auto* shelfPage = new QWidget(views_);
  auto* shelfColumn = new QVBoxLayout(shelfPage);
  shelfColumn->setContentsMargins(0, 0, 0, 0);
  shelfColumn->setSpacing(0);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 16, 16, 16);
  searchRow->setSpacing(0);
  search_ = new QLineEdit(shelfPage);
  search_->setObjectName(u"pharmacyShelfSearch"_s);
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(u"search", theme.colors.subdued), QLineEdit::LeadingPosition);
  search_->setMinimumHeight(44);
  searchRow->addWidget(search_, 1);
  searchRow->addSpacing(12);
  // No member keeps this button or the add button; retranslate() finds both by object name, so the
  // names must stay the same in both places.
  auto* bulk = new QPushButton(shelfPage);
  bulk->setObjectName(u"pharmacyBulkImportButton"_s);
  bulk->setIcon(materialIcon(u"upload_file", kPharmacyGreen));
  bulk->setMinimumHeight(44);
  bulk->setCursor(Qt::PointingHandCursor);
  bulk->setFont(interfaceFont(13, QFont::Bold));
  bulk->setStyleSheet(
      u"QPushButton { color: %1; border: 1px solid %1; border-radius: 12px; padding: 0 16px;"
      u" background: transparent; }"_s.arg(kPharmacyGreen.name()));
  connect(bulk, &QPushButton::clicked, this, [this] { openPharmacyExcelImportSheet(this); });
  searchRow->addWidget(bulk);
  searchRow->addSpacing(8);
  auto* add = new TintedButton(kPharmacyBlue, shelfPage);
  add->setObjectName(u"pharmacyAddDrugButton"_s);
  add->setIcon(materialIcon(u"add", Qt::white));
  add->setRadius(12);
  add->setMinimumHeight(44);
  connect(add, &QPushButton::clicked, this, [this] {
    if (notifier_) openAddDrugSheet(this, *notifier_);
  });
  searchRow->addWidget(add);
  shelfColumn->addLayout(searchRow);

  shelfBody_ = new QStackedWidget(shelfPage);
  auto* shelfEmpty = new EmptyStatePage(u"pharmacyShelfEmpty"_s, u"pharmacyShelfEmptyText"_s, 16);
  shelfEmpty->icon()->setPixmap(
      materialIconPixmap(u"inventory_2", theme.colors.subdued, 60, devicePixelRatioF()));
  shelfEmpty->text()->setFont(interfaceFont(15, QFont::Bold));
  shelfEmpty_ = shelfEmpty;
  shelfBody_->addWidget(shelfEmpty_);
  shelfRows_ = new RowListModel<PharmacyShelfItem>(
      [](const PharmacyShelfItem& item) { return QString::number(item.id); }, this);
  shelfList_ = new LazyListView;
  shelfList_->setObjectName(u"pharmacyShelfList"_s);
  shelfList_->setPadding(QMargins(16, 0, 16, 16));
  shelfList_->setSpacing(12);
  shelfList_->setModel(
      shelfRows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const PharmacyShelfItem& item = shelfRows_->at(index);
        // The price is written with six decimals because the default number format keeps just six
        // significant digits: 12345.67 and 12345.72 would both become "12345.7" and a price change
        // would not alter the stamp.
        const QString shown = pharmacyStamp(
            {item.name, item.strength, item.form, QString::number(item.isInStock),
             QString::number(item.shownPrice(), 'f', 6), QString::number(item.quantityInStock),
             QString::number(item.safetyStockLevel), QString::number(item.medicationId)});
        static_cast<CardSlot*>(slot)->show(qHash(shown),
                                           [this, &item] { return buildShelfCard(item); });
      });
  shelfBody_->addWidget(lazyListPage(shelfList_, u"pharmacyShelfPage"_s));
  shelfColumn->addWidget(shelfBody_, 1);
  views_->addWidget(shelfPage);

  // The tab index is used directly as the page index, so a new tab needs its page at the same
  // position in views_.
  connect(tabs_, &QTabBar::currentChanged, views_, &QStackedWidget::setCurrentIndex);
  // Typing filters the shelf the notifier already holds: render() runs again on the current state
  // and reads the query from the field itself.
  connect(search_, &QLineEdit::textChanged, this, [this] {
    if (notifier_) render(notifier_->state());
  });
  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &PharmacyPartnerDashboard::render);
  // A language switch leaves the rows untouched, so the lists are told to bind again. The stamps
  // contain the language code, hence their hashes differ and the cards can be built with the new
  // texts.
  followLanguage(this, [this] {
    retranslate();
    if (notifier_) {
      queueList_->rebindAll();
      shelfList_->rebindAll();
    }
  });
  // The signal reports later changes only, so the state already held is shown here. This has to
  // follow the creation of the models, the lists and the search field, all of which render() uses.
  render(notifier.state());
}

// These are the rows left after the search filter, not the whole shelf. The reference leads into
// the model, whose rows the next render() replaces, so copy them to keep them longer.
const std::vector<PharmacyShelfItem>& PharmacyPartnerDashboard::shownShelf() const {
  return shelfRows_->rows();
}

// Covers the texts of widgets that are built once. Card texts are absent here because rebinding
// the lists renews them.
void PharmacyPartnerDashboard::retranslate() {
  tabs_->setTabText(prescriptions, pharmacyPick(ui::tabPrescriptions));
  tabs_->setTabText(shelf, pharmacyPick(ui::tabShelf));
  const qreal ratio = devicePixelRatioF();
  // The tab bar draws the On pixmap for the selected tab and the Off pixmap for the others, so one
  // icon holds both looks and no code has to run when the tab changes.
  const auto tabIcon = [ratio](QStringView name) {
    QIcon icon;
    icon.addPixmap(materialIconPixmap(name, withOpacity(Qt::white, 0.6), 18, ratio), QIcon::Normal,
                   QIcon::Off);
    icon.addPixmap(materialIconPixmap(name, Qt::white, 18, ratio), QIcon::Normal, QIcon::On);
    return icon;
  };
  tabs_->setTabIcon(prescriptions, tabIcon(u"inbox"));
  tabs_->setTabIcon(shelf, tabIcon(u"inventory"));
  // The cast relies on the constructor having put an EmptyStatePage into queueEmpty_ and
  // shelfEmpty_; a different widget there needs a change here.
  static_cast<EmptyStatePage*>(queueEmpty_)->text()->setText(pharmacyPick(ui::noOrders));
  static_cast<EmptyStatePage*>(shelfEmpty_)->text()->setText(pharmacyPick(ui::shelfEmpty));
  search_->setPlaceholderText(pharmacyPick(ui::searchShelf));
  if (auto* bulk = findChild<QPushButton*>(u"pharmacyBulkImportButton"_s))
    bulk->setText(pharmacyPick(ui::bulkImport));
  if (auto* add = findChild<QPushButton*>(u"pharmacyAddDrugButton"_s))
    add->setText(pharmacyPick(ui::addDrug));
}

// Brings both lists in line with the given state. The queue is taken over as it is, while the
// shelf passes through the search filter in its original order. It runs on every state change and
// on every edit of the search text, so it must not depend on what was shown before.
void PharmacyPartnerDashboard::render(const PartnerPortalState& state) {
  queueRows_->setRows(state.pharmacyQueue);
  queueBody_->setCurrentIndex(state.pharmacyQueue.empty() ? 0 : 1);
  // A dispense that starts or ends changes only its own card.
  for (int i = 0; i < queueRows_->rowCount(); ++i) queueList_->rebindRow(i);

  std::vector<PharmacyShelfItem> shown;
  const QString query = search_->text();
  for (const PharmacyShelfItem& item : state.pharmacyShelf) {
    if (shelfItemMatchesSearch(item, query)) shown.push_back(item);
  }
  // Read before the move on the next line, after which the vector's content can no longer be
  // relied on. A search without a match leads to the same empty page as a shelf without items.
  const bool empty = shown.empty();
  shelfRows_->setRows(std::move(shown));
  shelfBody_->setCurrentIndex(empty ? 0 : 1);
}

// Builds a whole card for one row. A dispensed prescription gets a green edge and a check mark;
// any other status gets an orange edge and the query, print and dispense buttons.
QWidget* PharmacyPartnerDashboard::buildPrescriptionCard(const PharmacyPrescription& p,
                                                         bool dispensing) {
  const Theme& theme = currentTheme();
  // The comparison is exact and case-sensitive, so "Dispensed" would still count as open and keep
  // its buttons.
  const bool done = p.status == u"dispensed";
  auto* box = new PharmacyEdgeBox(done ? kPharmacyGreen : kPharmacyOrange);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(20, 16, 16, 16);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(pharmacyLabel(u"prescriptionMedication"_s, p.medicationName, 16, QFont::Bold,
                                    theme.colors.onSurface, box),
                      0);
  if (p.requiresSbdmaApproval) {
    titleRow->addWidget(pharmacyBadge(u"prescriptionControlled"_s, pharmacyPick(ui::controlled),
                                      kPharmacyRed, 0.15, box));
  }
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  // Both names go into one arg() call, which fills the placeholders in a single pass. With two
  // chained calls, a patient name containing "%2" would be taken for a placeholder.
  texts->addWidget(pharmacyLabel(
      u"prescriptionPatient"_s,
      pharmacyPick(ui::patientLine).arg(p.patientName, withoutDoctorTitle(p.doctorName)), 12,
      QFont::DemiBold, theme.colors.subdued, box));
  texts->addWidget(pharmacyLabel(u"prescriptionDose"_s,
                                 QStringList{p.dose, p.frequency, p.duration}.join(u" • "_s), 12,
                                 QFont::Normal, theme.colors.subdued, box));
  if (p.isDaw) {
    texts->addSpacing(4);
    auto* notice = pharmacyBadge(u"prescriptionNoSubstitution"_s, pharmacyPick(ui::noSubstitution),
                                 kPharmacyDeepRed, 0.0, box);
    // Replaces the tint made by pharmacyBadge(), which was asked for with opacity 0.0, by a
    // separate solid fill.
    notice->setColours(kPharmacyDeepRed, kPharmacyNoticeFill);
    notice->setRadius(4);
    texts->addWidget(notice, 0, Qt::AlignLeading);
  }
  // A missing query and an empty one are treated alike: neither adds a badge.
  if (p.pharmacistQuery && !p.pharmacistQuery->isEmpty()) {
    texts->addSpacing(4);
    auto* query =
        pharmacyBadge(u"prescriptionQuery"_s, pharmacyPick(ui::queryLine).arg(*p.pharmacistQuery),
                      kPharmacyAmber, 0.1, box);
    query->setFont(interfaceFont(11, QFont::Bold));
    query->setContentsMargins(8, 8, 8, 8);
    texts->addWidget(query, 0, Qt::AlignLeading);
  }
  row->addLayout(texts, 1);

  if (done) {
    auto* check = new QLabel(box);
    check->setObjectName(u"prescriptionDispensedIcon"_s);
    check->setPixmap(materialIconPixmap(u"check_circle", kPharmacyGreen, 32, devicePixelRatioF()));
    check->setAccessibleName(pharmacyPick(ui::dispensed));
    row->addWidget(check, 0, Qt::AlignVCenter);
  } else {
    // Copied because the click comes long after this call, when the row behind p may have been
    // replaced.
    const long long id = p.id;
    auto* query = pharmacyIconButton(u"prescriptionQueryButton"_s, u"warning"_s, kPharmacyAmber,
                                     pharmacyPick(ui::clinicalQuery), box);
    connect(query, &QToolButton::clicked, this, [this, id] {
      if (notifier_) openClinicalQueryDialog(this, *notifier_, id);
    });
    row->addWidget(query, 0, Qt::AlignVCenter);
    auto* print = pharmacyIconButton(u"prescriptionPrintButton"_s, u"print"_s, kPharmacyBlue,
                                     pharmacyPick(ui::generatingLabel), box);
    connect(print, &QToolButton::clicked, this,
            [this, id] { fireAndForget(printPrescriptionLabel(this, id)); });
    row->addWidget(print, 0, Qt::AlignVCenter);
    auto* dispense = new TintedButton(kPharmacyGreen, box);
    dispense->setObjectName(u"prescriptionDispenseButton"_s);
    dispense->setIcon(materialIcon(u"done", Qt::white));
    dispense->setIconSize(QSize(16, 16));
    dispense->setText(pharmacyPick(ui::dispense));
    // Blocks a second dispense of the same prescription while one is running. Nothing here enables
    // the button again: that happens when render() rebinds the row and the card is built with the
    // flag cleared. The query and print buttons stay usable meanwhile.
    dispense->setEnabled(!dispensing);
    // The handler passes on the whole prescription, so the whole value is copied and the click
    // works on the data the card was built from.
    const PharmacyPrescription prescription = p;
    connect(dispense, &QPushButton::clicked, this, [this, prescription] {
      if (notifier_) fireAndForget(dispenseFromQueueCard(*notifier_, prescription));
    });
    row->addWidget(dispense, 0, Qt::AlignVCenter);
  }
  auto* card = new AppCard(box);
  card->setObjectName(u"prescriptionCard"_s);
  return card;
}

// Builds the card for one shelf item. A single low-stock flag drives the badge as well as the bold
// weight and red colour of the stock line, so they cannot disagree.
QWidget* PharmacyPartnerDashboard::buildShelfCard(const PharmacyShelfItem& item) {
  const Theme& theme = currentTheme();
  const bool low = shelfItemIsLow(item);
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(
      pharmacyLabel(u"shelfName"_s, item.name, 15, QFont::Bold, theme.colors.onSurface, box));
  if (low) {
    titleRow->addWidget(
        pharmacyBadge(u"shelfLowStock"_s, pharmacyPick(ui::lowStock), kPharmacyRed, 0.1, box));
  }
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  texts->addWidget(pharmacyLabel(u"shelfStrengthForm"_s,
                                 QStringList{item.strength, item.form}.join(u" • "_s), 12,
                                 QFont::Normal, theme.colors.subdued, box));
  texts->addWidget(pharmacyLabel(
      u"shelfPrice"_s, pharmacyPick(ui::priceLine).arg(formatFixedQ(item.shownPrice(), 2)), 12,
      QFont::Normal, theme.colors.subdued, box));
  texts->addWidget(pharmacyLabel(
      u"shelfStock"_s,
      pharmacyPick(ui::stockLine)
          .arg(QString::number(item.quantityInStock), QString::number(item.safetyStockLevel)),
      12, low ? QFont::Bold : QFont::Normal, low ? kPharmacyDeepRed : theme.colors.subdued, box));
  row->addLayout(texts, 1);

  const long long id = item.id;
  auto* price = pharmacyIconButton(u"shelfPriceButton"_s, u"edit"_s, kPharmacyBlue,
                                   pharmacyPick(ui::setPrice), box);
  // The dialog receives the optional custom price, not the price shown on the card, so an item
  // without a custom price can be told apart from one whose custom price equals the shown one.
  const std::optional<double> customPrice = item.customPrice;
  connect(price, &QToolButton::clicked, this, [this, id, customPrice] {
    if (notifier_) openShelfPriceDialog(this, *notifier_, id, customPrice);
  });
  row->addWidget(price, 0, Qt::AlignVCenter);
  auto* stock = pharmacyIconButton(u"shelfStockButton"_s, u"inventory"_s, kPharmacyGreen,
                                   pharmacyPick(ui::adjustStock), box);
  // The dialog starts from the numbers this card displays. Both are part of the shelf stamp, so a
  // change in either alters the hash.
  const long long quantity = item.quantityInStock;
  const long long level = item.safetyStockLevel;
  connect(stock, &QToolButton::clicked, this, [this, id, quantity, level] {
    if (notifier_) openStockLevelsDialog(this, *notifier_, id, quantity, level);
  });
  row->addWidget(stock, 0, Qt::AlignVCenter);
  auto* toggle = new QCheckBox(box);
  toggle->setObjectName(u"shelfInStockSwitch"_s);
  toggle->setChecked(item.isInStock);
  toggle->setAccessibleName(pharmacyPick(ui::inStock));
  toggle->setCursor(Qt::PointingHandCursor);
  const bool stored = item.isInStock;
  // Connected to clicked, which setChecked() does not emit, so putting the box back below does not
  // call this handler again. With toggled, the reset would trigger a second request.
  connect(toggle, &QCheckBox::clicked, this, [this, toggle, stored, id] {
    // The switch shows the stored value until the reload brings the new one.
    toggle->setChecked(stored);
    if (!notifier_) return;
    // The coroutine captures the notifier and the id and nothing of the card, since the reload may
    // replace the card while the call is still running. The notifier gets no target value, only
    // the id of the item to toggle.
    launch([notifier = notifier_, id]() -> QCoro::Task<> {
      if (notifier) co_await notifier->togglePharmacyStock(id);
    });
  });
  row->addWidget(toggle, 0, Qt::AlignVCenter);

  auto* card = new AppCard(box);
  card->setObjectName(u"shelfCard"_s);
  // Worked out now and captured by value, so a later tap does not touch the model row. Without a
  // router the tap does nothing.
  const QString route = shelfMedicationRoute(item);
  card->setOnTap([this, route] {
    if (router_) router_->push(route);
  });
  return card;
}

}  // namespace hc
