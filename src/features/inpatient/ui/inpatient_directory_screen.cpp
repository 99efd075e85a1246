/*
 * Lists the admitted patients in a sortable table, with a text search and a ward filter, and opens
 * a patient's chart from the last column. Requests go to the notifier through reload, or directly
 * for the first load; the answer comes back through stateChanged, and render turns it into model
 * rows. A sorting proxy stands between that model and the table, so a click gives an index in
 * sorted order, from which openRow reads the admission id stored with the row and pushes the
 * route. Retranslate sets the fixed texts and then calls render for the cells.
 */
#include "features/inpatient/ui/inpatient_directory_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kDirectoryTitle{u"دليل المرضى المنومين"_s, u"Inpatient Directory"_s};
const Bilingual kDirectorySearch{u"ابحث باسم المريض أو السرير..."_s,
                                 u"Search Patient Name or Bed..."_s};
const Bilingual kDirectoryEmpty{u"لا يوجد مرضى منومين حالياً."_s, u"No admitted patients found."_s};
const Bilingual kDirectoryRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kDirectoryMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kDirectoryView{u"عرض السجل"_s, u"View Chart"_s};
const Bilingual kDirectoryUnknown{u"غير معروف"_s, u"Unknown"_s};
// The order here is the order of the table's columns: render must append its cells in the same
// sequence, and kDirectoryActionColumn must stay the index of the last one.
const Bilingual kDirectoryColumns[] = {{u"اسم المريض"_s, u"Patient Name"_s},
                                       {u"الجناح"_s, u"Ward"_s},
                                       {u"السرير"_s, u"Bed"_s},
                                       {u"تاريخ التنويم"_s, u"Admitted Date"_s},
                                       {u"إجراء"_s, u"Action"_s}};
// Each entry pairs the shown name with the value handed to loadDirectory. The combo box takes its
// items in this order, and retranslate relies on the indexes matching.
const struct {
  Bilingual label;
  const char16_t* value;
} kDirectoryWards[] = {{{u"جميع الأجنحة"_s, u"All Wards"_s}, u""},
                       {{u"عناية مركزة"_s, u"ICU"_s}, u"icu"},
                       {{u"عام"_s, u"General"_s}, u"general_medical"},
                       {{u"ولادة"_s, u"Maternity"_s}, u"maternity"}};
constexpr int kDirectoryActionColumn = 4;
// A role apart from the display text, so the action cell can show its caption and carry the
// admission id unseen.
constexpr int kDirectoryAdmissionRole = Qt::UserRole + 1;

// The local date of an ISO-8601 instant; the text before "T" when it does
// not read as one; "--" for none.
QString directoryDate(const Json& row) {
  const QString text = inpatientShownText(row, "admitted_at");
  if (text == u"--"_s) return text;
  // At UTC+3, "2024-05-01T22:30:00Z" gives "2024-05-02", the local day and not the written one.
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  // Year, month and day in this order with leading zeros make the table's text sorting agree with
  // the order of the dates.
  if (instant.isValid()) return instant.toLocalTime().date().toString(u"yyyy-MM-dd"_s);
  return text.section(u'T', 0, 0);
}

// The action cell: a small filled button.
class DirectoryActionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Paints a picture of a button; there is no widget in the cell. Clicks are taken by the table,
  // so the margin around the shape works as well. The base class isn't called, so a selected row
  // shows no highlight from it here.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const Theme& theme = currentTheme();
    // The view uses the same painter for other cells, so the pen, brush, font and hint set here
    // must be undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Insets of 8 at the sides and 6 above and below turn a cell of 120 by 44 into a button of 104
    // by 32.
    const QRectF button = QRectF(option.rect).adjusted(8, 6, -8, -6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.colors.primary);
    painter->drawRoundedRect(button, 8, 8);
    painter->setPen(theme.colors.onPrimary);
    painter->setFont(interfaceFont(12, QFont::Bold));
    painter->drawText(button, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

}  // namespace

// Creates the bar, the filters and the stacked pages without texts, and connects the notifier once
// the model and pages that render needs exist.
InpatientDirectoryScreen::InpatientDirectoryScreen(Router& router, InpatientNotifier& inpatients,
                                                   QWidget* parent)
    : QWidget(parent), router_(&router), inpatients_(inpatients) {
  setObjectName(u"inpatientDirectoryScreen"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"inpatientDirectoryBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  auto barButton = [bar, &theme](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, theme.components.appBarActionIcon));
    button->setIconSize(QSize(22, 22));
    return button;
  };
  menu_ = barButton(u"drawerButton"_s, u"menu"_s);
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Hidden at first; the step after the first frame reveals it when an AppShell encloses the
  // screen.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  title_ = new QLabel(bar);
  title_->setObjectName(u"inpatientDirectoryTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"inpatientDirectoryRefresh"_s, u"refresh"_s);
  connect(refresh_, &QToolButton::clicked, this, &InpatientDirectoryScreen::reload);
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  auto* filters = new QHBoxLayout;
  filters->setContentsMargins(16, 12, 16, 8);
  filters->setSpacing(12);
  search_ = new QLineEdit(this);
  search_->setObjectName(u"inpatientDirectorySearch"_s);
  search_->addAction(materialIcon(u"search", theme.colors.subdued), QLineEdit::LeadingPosition);
  // A search is sent on Enter and not on each letter, which saves a request per keystroke.
  connect(search_, &QLineEdit::returnPressed, this, &InpatientDirectoryScreen::reload);
  filters->addWidget(search_, 2);
  ward_ = new QComboBox(this);
  ward_->setObjectName(u"inpatientDirectoryWard"_s);
  // Items start with an empty name and their filter value as item data; retranslate supplies the
  // names by index.
  for (const auto& ward : kDirectoryWards)
    ward_->addItem(QString(), QString::fromUtf16(ward.value));
  // The activated signal comes from the user's choice and not from changes made in code, so
  // renaming items causes no load. Picking the same ward again does load once more.
  connect(ward_, &QComboBox::activated, this, [this](int index) {
    wardType_ = ward_->itemData(index).toString();
    reload();
  });
  filters->addWidget(ward_, 1);
  column->addLayout(filters);

  content_ = new QStackedWidget(this);
  loading_ = new QWidget(content_);
  loading_->setObjectName(u"inpatientDirectoryLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading_), 0,
                           Qt::AlignCenter);
  content_->addWidget(loading_);
  empty_ = new QLabel(content_);
  empty_->setObjectName(u"inpatientDirectoryEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  applyTextStyle(empty_, TextRole::titleMedium, ColorRole::subdued);
  content_->addWidget(empty_);
  // Five columns are set up front so that retranslate can set their headers before any row exists.
  rows_ = new QStandardItemModel(0, 5, this);
  // Sorting happens in the proxy, and rows_ keeps the order received. Indexes from the table
  // belong to the proxy and can't be used on rows_ unmapped.
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(rows_);
  grid_ = new QTableView(content_);
  grid_->setObjectName(u"inpatientDirectoryGrid"_s);
  grid_->setModel(sorted_);
  // Turning sorting on makes Qt sort at once by the header's current section, so the call that
  // resets it to no column must come after.
  grid_->setSortingEnabled(true);
  grid_->sortByColumn(-1, Qt::AscendingOrder);  // in the order received until a header is clicked
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  grid_->verticalHeader()->setDefaultSectionSize(44);
  // The view doesn't take ownership of a delegate, so the grid is given as its parent to delete
  // it.
  grid_->setItemDelegateForColumn(kDirectoryActionColumn, new DirectoryActionDelegate(grid_));
  connect(grid_, &QTableView::clicked, this, &InpatientDirectoryScreen::openRow);
  content_->addWidget(grid_);
  column->addWidget(content_, 1);

  connect(&inpatients_, &InpatientNotifier::stateChanged, this, &InpatientDirectoryScreen::render);
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    // The first load passes two null strings, as no search or ward has been sent yet; later loads
    // go through reload.
    fireAndForget(inpatients_.loadDirectory(QString(), QString()));
  });
}

// Reads the search box at the time of the call, so choosing a ward or refreshing also sends text
// typed without Enter.
void InpatientDirectoryScreen::reload() {
  fireAndForget(inpatients_.loadDirectory(search_->text(), wardType_));
}

// Render runs last because the cells hold translated words, the action caption and the name used
// for an unknown patient.
void InpatientDirectoryScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kDirectoryTitle.pick(code));
  refresh_->setToolTip(kDirectoryRefresh.pick(code));
  refresh_->setAccessibleName(kDirectoryRefresh.pick(code));
  menu_->setToolTip(kDirectoryMenu.pick(code));
  search_->setPlaceholderText(kDirectorySearch.pick(code));
  for (int i = 0; i < ward_->count(); ++i)
    ward_->setItemText(i, kDirectoryWards[i].label.pick(code));
  empty_->setText(kDirectoryEmpty.pick(code));
  for (int i = 0; i < 5; ++i)
    rows_->setHeaderData(i, Qt::Horizontal, kDirectoryColumns[i].pick(code));
  render();
}

// Refills the model from the state on each call, even while loading, and then chooses the page.
void InpatientDirectoryScreen::render() {
  const InpatientState& state = inpatients_.state();
  const QString code = currentLanguageCode();
  // Removes the rows but keeps the columns and their header texts, which clearing the model would
  // drop. The proxy keeps its sort column, so a sort the user chose applies to the new rows too.
  rows_->setRowCount(0);
  for (const Json& row : state.inpatients) {
    QList<QStandardItem*> cells;
    const QString name = inpatientShownText(row, "patient_name");
    // A missing name arrives as "--" and is replaced by a translated word; the ward, bed and date
    // cells keep the dashes.
    cells << new QStandardItem(name == u"--"_s ? kDirectoryUnknown.pick(code) : name);
    cells << new QStandardItem(inpatientShownText(row, "ward_name"));
    cells << new QStandardItem(inpatientShownText(row, "bed_number"));
    cells << new QStandardItem(directoryDate(row));
    auto* action = new QStandardItem(kDirectoryView.pick(code));
    const Json& id = member(row, "id");
    // An integer id is stored as a number and another kind as its shown text. Both read back as
    // text in openRow, so 42 becomes "42".
    action->setData(id.is_number_integer() ? QVariant(id.get<qint64>())
                                           : QVariant(inpatientShownText(row, "id")),
                    kDirectoryAdmissionRole);
    cells << action;
    // The model takes ownership of the cells, so they need no parent.
    rows_->appendRow(cells);
  }
  // Loading is tested first, so an empty list during a load shows the ring and not the message
  // that no patients were found.
  if (state.isLoading) {
    content_->setCurrentWidget(loading_);
  } else if (state.inpatients.empty()) {
    content_->setCurrentWidget(empty_);
  } else {
    content_->setCurrentWidget(grid_);
  }
}

// Clicks outside the action column do no more than select the row. The id is read through the
// clicked index itself, since the proxy passes data requests on to the right source cell.
void InpatientDirectoryScreen::openRow(const QModelIndex& index) {
  if (!index.isValid() || index.column() != kDirectoryActionColumn || !router_) return;
  // The admission of the row shown, whatever the sort.
  const QString admission = index.data(kDirectoryAdmissionRole).toString();
  // Dashes are the shown text of a missing id, and an empty text means the cell holds none;
  // neither names an admission, so no route is opened.
  if (admission.isEmpty() || admission == u"--"_s) return;
  router_->push(u"/hospital/inpatient/"_s + pathSegment(admission));
}

}  // namespace hc
