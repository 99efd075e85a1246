/*
 * Shows purchase orders in a filterable table and sends fulfilments to the notifier. A state
 * change reaches render, which copies a changed order list into orders_; fillRows rebuilds the
 * source model from it, the proxy filters the rows, and placeActionCells gives button widgets to
 * the rows near the viewport. Each source row carries its index into orders_, so a filtered row
 * still finds its order. Orders with a write under way are kept in fulfilling_, because their
 * buttons can be destroyed and rebuilt while it runs.
 */
#include "features/partners/ui/supplier_procurement_screen.h"

#include "core/async.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/display_text.h"
#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/money.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/purchase_order_message.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/column_filter_header.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kProcurementBlue(0x00, 0x88, 0xFE);
const QColor kProcurementGreen(0x16, 0xC6, 0x0C);

// Widths of the columns, in the order of SupplierProcurementScreen::Column.
constexpr int kColumnWidths[] = {150, 220, 150, 140, 130, 240};
// Also the divisor that placeActionCells uses to work out how many rows fit the view, so the rows
// must really have this height.
constexpr int kRowHeight = 52;

// The source row of an order keeps its index into the rendered orders.
constexpr int kOrderIndexRole = Qt::UserRole + 1;

QString procurementText(const AppText& text) {
  return appLocalizations().text(text);
}

// The buyer as the grid shows it: its name, or the words for an unnamed one.
QString procurementBuyerText(const PurchaseOrder& order) {
  return order.buyerName.isEmpty() ? procurementText(texts::procurementUnnamedBuyer)
                                   : order.buyerName;
}

// The estimated total with no decimals, grouped, with its currency.
QString procurementTotalText(double total) {
  // llround rounds halves away from zero: 1249.5 becomes 1250.
  return formatAmountText(Money::whole(std::llround(total)));
}

// The date cell: a readable date kept whole in a right-to-left row; a text
// that is no date is shown as it came.
QString procurementDateCell(const QString& date) {
  const QString shown = procurementDateText(date);
  if (shown.isEmpty()) return {};
  const QDate parsed = QDate::fromString(shown, Qt::ISODate);
  return parsed.isValid() ? formatDateText(parsed) : isolated(shown);
}

QToolButton* procurementBarButton(const QString& objectName, QWidget* parent) {
  return makeAppBarButton(objectName, 22, parent);
}

}  // namespace

QString procurementDateText(const QString& date) {
  // A plain date such as "2024-05-01" has no time part and needs no conversion.
  const int t = date.indexOf(u'T');
  if (t < 0) return date;
  // A zoned instant shows the date it has here. Fractions past milliseconds
  // are cut, as the parser reads no more.
  static const QRegularExpression longFraction(u"(\\.\\d{3})\\d+"_s);
  // Only this copy is trimmed and shortened; t stays an index into the untouched date, which the
  // last line cuts.
  QString instant = date.trimmed();
  instant.replace(longFraction, u"\\1"_s);
  const QDateTime parsed = QDateTime::fromString(instant, Qt::ISODateWithMs);
  // A parsed time without a zone has the LocalTime spec and falls through, so its date is never
  // shifted. At UTC+3, "2024-05-01T23:30:00Z" gives 2024-05-02, while the same text without the Z
  // gives 2024-05-01.
  if (parsed.isValid() && parsed.timeSpec() != Qt::LocalTime)
    return parsed.toLocalTime().date().toString(u"yyyy-MM-dd"_s);
  return date.left(t);
}

// Builds the widgets first, then takes the orders, then connects to the notifier, since render and
// retranslate use the widgets without null checks. notifier_ must be alive here: the body reads
// its state directly, and only the later callbacks test the pointer.
SupplierProcurementScreen::SupplierProcurementScreen(Router& router,
                                                     PartnerPortalNotifier* notifier,
                                                     QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &partnerPortal().watch(this)) {
  setObjectName(u"supplierProcurementScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar.
  const auto [bar, barRow] = makeColouredAppBar(u"procurementAppBar"_s, kProcurementBlue, this);
  barRow->setContentsMargins(8, 0, 16, 0);
  barRow->setSpacing(4);
  back_ = procurementBarButton(u"backButton"_s, bar);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (router_) router_->pop();
  });
  // Asked once, when the screen is built; later changes to the router's history do not show or
  // hide the button.
  back_->setVisible(router.canPop());
  barRow->addWidget(back_);
  title_ = new QLabel(bar);
  title_->setObjectName(u"procurementTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title_, Qt::white);
  barRow->addWidget(title_, 1);
  column->addWidget(bar);

  // Body: the empty text or the grid.
  body_ = new QStackedWidget(this);
  empty_ = new QLabel(body_);
  empty_->setObjectName(u"procurementEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setFont(interfaceFont(16));
  body_->addWidget(empty_);

  model_ = new QStandardItemModel(0, columnCount, this);
  // The table sees only the proxy, so row numbers taken from the view are proxy rows and not
  // positions in orders_.
  proxy_ = new ColumnFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  table_ = new QTableView();
  table_->setObjectName(u"procurementGrid"_s);
  table_->setModel(proxy_);
  header_ = new ColumnFilterHeader(table_);
  table_->setHorizontalHeader(header_);
  // The actions column holds widgets over empty text, so a filter would have nothing to match.
  header_->setFilterable(actions, false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setStretchLastSection(false);
  header_->setDefaultAlignment(Qt::AlignCenter);
  header_->setFont(interfaceFont(14, QFont::Bold));
  // Widths are stored in the header and ignored for sections it does not have, so both the model
  // and the new header must be in place before this loop.
  for (int c = 0; c < columnCount; ++c) table_->setColumnWidth(c, kColumnWidths[c]);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setWordWrap(false);
  // Tab leaves the grid for the buttons of its rows; arrows move between cells.
  table_->setTabKeyNavigation(false);
  connect(header_, &ColumnFilterHeader::filterChanged, proxy_,
          &ColumnFilterProxyModel::setColumnFilter);
  // Filtering drops the cells of the rows it hides; they come back with them.
  connect(proxy_, &QAbstractItemModel::rowsInserted, this,
          &SupplierProcurementScreen::placeActionCells);
  connect(proxy_, &QAbstractItemModel::layoutChanged, this,
          &SupplierProcurementScreen::placeActionCells);
  connect(proxy_, &QAbstractItemModel::modelReset, this,
          &SupplierProcurementScreen::placeActionCells);
  // Only the rows in view hold action cells: they follow the scrolling.
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &SupplierProcurementScreen::placeActionCells);
  // A taller viewport brings more rows into view without any scrolling, so its resizes are watched
  // as well; see eventFilter.
  table_->viewport()->installEventFilter(this);

  pull_ = new PullToRefresh(
      table_,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadDashboard(u"SUPPLIER"_s);
      },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kProcurementBlue);
  body_->addWidget(pull_);
  column->addWidget(body_, 1);

  // Taken from the state as it stands, so fillRows has rows to show even if no change follows.
  // render then ignores states that carry the same list.
  orders_ = notifier_->state().pendingPurchaseOrders;
  connect(notifier_, &PartnerPortalNotifier::stateChanged, this,
          &SupplierProcurementScreen::render);
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { retranslate(); });
  followLanguage(this, [this] { retranslate(); });

  runAfterFirstFrame(this, [notifier = notifier_] {
    if (notifier) fireAndForget(notifier->loadDashboard(u"SUPPLIER"_s));
  });
}

// Null for a row that has no widget at present, such as one far outside the view.
QWidget* SupplierProcurementScreen::actionsCell(int row) const {
  return table_->indexWidget(proxy_->index(row, actions));
}

// Runs for theme changes as well as language changes, since the colour of the empty text is set
// here too.
void SupplierProcurementScreen::retranslate() {
  title_->setText(procurementText(texts::procurementTitle));
  empty_->setText(procurementText(texts::procurementEmpty));
  setTextColor(empty_, currentTheme().colors.subdued);
  back_->setIcon(materialIcon(isRightToLeft() ? u"arrow_forward" : u"arrow_back", Qt::white));
  // In the order of the Column enum: the labels are assigned to the columns by position.
  const AppText* titles[] = {&texts::procurementPoNumber,  &texts::procurementBuyer,
                             &texts::procurementTotalCost, &texts::procurementDateIssued,
                             &texts::procurementStatus,    &texts::procurementActions};
  QStringList labels;
  for (const AppText* title : titles) labels << procurementText(*title);
  model_->setHorizontalHeaderLabels(labels);
  header_->setPlaceholderText(procurementText(texts::procurementFilter));
  // Status texts and action cells speak the language too.
  fillRows();
}

void SupplierProcurementScreen::render(const PartnerPortalState& state) {
  // Loads change other fields too: the rows are rebuilt only when the orders
  // changed, so the keyboard focus and the selection stay.
  if (state.pendingPurchaseOrders == orders_) return;
  orders_ = state.pendingPurchaseOrders;
  fillRows();
}

// Rebuilds the whole table from orders_. The old rows take their selection and action widgets with
// them, which is why render calls this only for a changed list.
void SupplierProcurementScreen::fillRows() {
  // Not clear(), which would drop the header labels and the columns too.
  model_->removeRows(0, model_->rowCount());
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    const PurchaseOrder& order = orders_[i];
    QList<QStandardItem*> cells;
    cells << new QStandardItem(order.number) << new QStandardItem(procurementBuyerText(order))
          << new QStandardItem(procurementTotalText(order.totalEstimatedCost))
          << new QStandardItem(procurementDateCell(order.date))
          << new QStandardItem(procurementText(order.isFulfilled() ? texts::procurementFulfilled
                                                                   : texts::procurementPending))
          << new QStandardItem(QString());
    for (QStandardItem* cell : cells) cell->setTextAlignment(Qt::AlignCenter);
    // Set before appendRow: the insertion runs placeActionCells at once, and a row without this
    // value would read as index 0 and get the first order's buttons. If a filter hides source rows
    // 0 and 1, the grid's row 0 still yields 2 here.
    cells[0]->setData(static_cast<int>(i), kOrderIndexRole);
    model_->appendRow(cells);
  }
  // Decided by the orders and not by the filtered rows: a filter that matches nothing must leave
  // the grid up, or its fields would vanish with it.
  body_->setCurrentWidget(orders_.empty() ? static_cast<QWidget*>(empty_) : pull_);
  placeActionCells();
}

bool SupplierProcurementScreen::eventFilter(QObject* watched, QEvent* event) {
  // Only watched here, not consumed: the event still goes on to the viewport.
  if (watched == table_->viewport() && event->type() == QEvent::Resize) placeActionCells();
  return QWidget::eventFilter(watched, event);
}

// Runs on scrolling, resizing, filtering and rebuilding, and can be repeated freely: rows that
// already have their widget are left alone. It first drops widgets outside the range, then fills
// the gaps inside it.
void SupplierProcurementScreen::placeActionCells() {
  const int rows = proxy_->rowCount();
  // The rows in view and a margin of a view's rows above and below (the
  // rows that fit the view before the grid is laid out).
  const int viewRows = std::max(1, table_->viewport()->height() / kRowHeight + 1);
  // rowAt returns -1 where there is no row, which becomes 0. In an empty grid last is -1 and the
  // filling loop does not run.
  const int top = std::max(0, table_->rowAt(0));
  const int first = std::max(0, top - viewRows);
  const int last = std::min(rows - 1, top + 2 * viewRows);
  // Cells that left the range go, unless they hold the focus.
  const QWidget* focus = window()->focusWidget();
  for (auto it = actionCells_.begin(); it != actionCells_.end();) {
    const QPersistentModelIndex& cell = *it;
    // An index turns invalid when its row is removed or filtered out; its entry is then erased
    // below.
    QWidget* widget = cell.isValid() ? table_->indexWidget(cell) : nullptr;
    const bool inRange = cell.isValid() && cell.row() >= first && cell.row() <= last;
    // A focused button keeps its cell however far it scrolls away, so keyboard focus is not lost.
    // A later pass removes the cell once the focus has moved on.
    if (widget && !inRange && !(focus && widget->isAncestorOf(focus))) {
      // The view deletes the old widget later, through the event loop, so this is possible even
      // while one of its signals is being handled.
      table_->setIndexWidget(cell, nullptr);
      widget = nullptr;
    }
    if (widget) {
      ++it;
    } else {
      it = actionCells_.erase(it);
    }
  }
  for (int row = first; row <= last; ++row) {
    const QModelIndex cell = proxy_->index(row, actions);
    if (table_->indexWidget(cell)) continue;
    const int index = proxy_->index(row, poNumber).data(kOrderIndexRole).toInt();
    // orders_ is replaced before the rows are rebuilt, so an old row may briefly point past its
    // end.
    if (index < 0 || index >= static_cast<int>(orders_.size())) continue;
    table_->setIndexWidget(cell, buildActionCell(orders_[static_cast<std::size_t>(index)]));
    actionCells_.push_back(QPersistentModelIndex(cell));
  }
}

QWidget* SupplierProcurementScreen::buildActionCell(const PurchaseOrder& order) {
  // Made without a parent: setIndexWidget hands it to the view, which then owns it.
  auto* cell = new QWidget();
  cell->setObjectName(u"procurementActions"_s);
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(8);
  row->addStretch(1);
  if (order.isFulfilled()) {
    auto* done = new QLabel(procurementText(texts::procurementFulfilledMark), cell);
    done->setObjectName(u"fulfilledMark"_s);
    done->setFont(interfaceFont(14, QFont::Bold));
    setTextColor(done, kProcurementGreen);
    row->addWidget(done);
    row->addStretch(1);
    return cell;
  }
  auto* share = new QToolButton(cell);
  share->setObjectName(u"shareOrderButton"_s);
  share->setAutoRaise(true);
  share->setCursor(Qt::PointingHandCursor);
  share->setIcon(materialIcon(u"share", kProcurementGreen));
  share->setIconSize(QSize(22, 22));
  share->setProperty("orderId", QVariant::fromValue(order.id));
  share->setToolTip(procurementText(texts::procurementShare));
  share->setAccessibleName(procurementText(texts::procurementShare));
  // The message is Arabic whatever the interface speaks: an unnamed buyer
  // goes in with the Arabic words.
  const QString buyerName =
      order.buyerName.isEmpty() ? texts::procurementUnnamedBuyer.ar.toString() : order.buyerName;
  // Everything needed is copied, because `order` refers into orders_, which the next state change
  // may replace.
  connect(share, &QToolButton::clicked, this,
          [buyer = buyerName, count = static_cast<long long>(order.lines.size()),
           phone = order.buyerPhone, number = order.number] {
            // The values go in as parameters, so they live in the coroutine's own frame. Captures
            // would die with the button if the rows were rebuilt during the wait.
            fireAndForget([](QString b, long long c, QString p, QString n) -> QCoro::Task<> {
              co_await sendPurchaseOrderMessage(std::move(b), c, std::move(p), std::move(n));
            }(buyer, count, phone, number));
          });
  row->addWidget(share);

  auto* fulfilButton = new QPushButton(materialIcon(u"local_shipping", Qt::white),
                                       procurementText(texts::procurementFulfill), cell);
  fulfilButton->setObjectName(u"fulfillOrderButton"_s);
  // fulfil finds the buttons of an order through this property.
  fulfilButton->setProperty("orderId", QVariant::fromValue(order.id));
  fulfilButton->setCursor(Qt::PointingHandCursor);
  fulfilButton->setFont(interfaceFont(13, QFont::Bold));
  // The disabled colour is written as HexArgb because the plain name() leaves out the alpha.
  fulfilButton->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 6px 14px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          kProcurementBlue.name(), withOpacity(kProcurementBlue, 0.45).name(QColor::HexArgb)));
  // A cell rebuilt during the write, for instance after scrolling away and back, starts disabled
  // again.
  fulfilButton->setEnabled(!fulfilling_.count(order.id));
  const long long id = order.id;
  connect(fulfilButton, &QPushButton::clicked, this, [this, id] { fulfil(id); });
  row->addWidget(fulfilButton);
  row->addStretch(1);
  return cell;
}

// Sends one fulfilment per order at a time: a second call for the same id returns until the first
// has ended. The row itself is not altered here; it changes when the notifier publishes a new
// order list.
void SupplierProcurementScreen::fulfil(long long orderId) {
  if (!notifier_ || fulfilling_.count(orderId)) return;
  fulfilling_.insert(orderId);
  // Finds nothing if the row is out of range; buildActionCell then consults fulfilling_ when it
  // makes the button.
  for (QPushButton* button : table_->findChildren<QPushButton*>(u"fulfillOrderButton"_s)) {
    if (button->property("orderId").toLongLong() == orderId) button->setEnabled(false);
  }
  launch([self = QPointer<SupplierProcurementScreen>(this), notifier = notifier_,
          orderId]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const WriteOutcome outcome = co_await notifier->fulfillPurchaseOrder(orderId);
    // The screen may have been closed during the wait, so nothing of it is touched before this
    // test.
    if (!self) co_return;
    // Done for each outcome, so an order whose write failed can be tried again. Its buttons are
    // looked up afresh, as those disabled earlier may be gone.
    self->fulfilling_.erase(orderId);
    for (QPushButton* button : self->table_->findChildren<QPushButton*>(u"fulfillOrderButton"_s)) {
      if (button->property("orderId").toLongLong() == orderId) button->setEnabled(true);
    }
    const Bilingual fulfilled{texts::procurementFulfilledMessage.ar.toString(),
                              texts::procurementFulfilledMessage.en.toString()};
    showWriteReport(self, reportWrite(outcome, fulfilled, appLocalizations().isArabic()));
  });
}

}  // namespace hc
