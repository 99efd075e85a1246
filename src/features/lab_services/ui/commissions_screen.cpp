/*
 * Shows the ledger through a stack of four pages: busy, error, list and empty.
 * loadCommissionLedger fetches the entries and records the outcome in loading_, error_ and
 * entries_; render then picks the page from these three and turns the entries into keyed rows for
 * the list model. The list hands each row to a CardSlot together with a hash of its values and a
 * builder that calls buildCard. A language change sets the fixed texts and renders again without
 * fetching. The first load waits until the first frame is up.
 */
#include "features/lab_services/ui/commissions_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/commissions_repository.h"
#include "features/lab_services/ui/commission_settle_dialog.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kCommissionBar(0x0F, 0x76, 0x6E);
const QColor kCommissionPendingAmber(0xFF, 0x6F, 0x00);
const QColor kCommissionPendingFill(0xFF, 0xF8, 0xE1);
const QColor kCommissionSettledFill(0xE8, 0xFC, 0xE5);

const Bilingual kCommissionsTitle{u"عمولات وحسابات الأطباء المحيلين"_s,
                                  u"Doctor Referral Commissions Ledger"_s};
const Bilingual kCommissionBatchSettlement{u"تسوية مجمعة"_s, u"Batch Settlement"_s};
const Bilingual kCommissionsRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kCommissionsRetry{u"إعادة المحاولة"_s, u"Retry"_s};
const Bilingual kNoCommissions{u"لا توجد عمولات أو حسابات مسجلة حالياً."_s,
                               u"No commission records found."_s};
const Bilingual kNoCommissionsHint{
    u"سيتم إدراج عمولات الأطباء آلياً عند تسجيل واعتماد الفحوصات."_s,
    u"Referral commissions will appear automatically when orders are finalized."_s};
const Bilingual kCommissionRequisitionPrefix{u"الطلب: "_s, u"Req: "_s};
const Bilingual kCommissionBillPrefix{u"الفاتورة: "_s, u"Bill: "_s};
const Bilingual kCommissionPendingChip{u"معلّقة"_s, u"PENDING"_s};
const Bilingual kCommissionSettledChip{u"مسددة"_s, u"SETTLED"_s};

QLabel* commissionLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  return label;
}

// The round badge of a row: the icon on its colour at 15 %.
QPixmap commissionBadge(QStringView icon, const QColor& colour, qreal ratio) {
  constexpr int kSize = 44;
  // The pixmap is sized in device pixels and then told its ratio, so the painting below works in
  // 44 logical units: at ratio 2 it holds 88 x 88 pixels and stays sharp.
  QPixmap picture(QSize(kSize, kSize) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(colour, 0.15));
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  // The offset centres the 24-unit icon in the 44-unit circle: (44 - 24) / 2 = 10.
  painter.drawPixmap(QPointF(10, 10), materialIconPixmap(icon, colour, 24, ratio));
  return picture;
}

}  // namespace

// Makes the four pages once; later changes only switch the current page and replace texts and
// rows. The pages have to exist before followLanguage gets its callback, which reaches into bar_,
// retry_, the empty page's labels and body_.
CommissionsScreen::CommissionsScreen(std::shared_ptr<CommissionsRepository> repository,
                                     QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"commissionsScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ =
      std::make_unique<LabServicesBar>(makeLabServicesBar(u"commissions"_s, kCommissionBar, this));
  QToolButton* settle = addLabServicesBarAction(*bar_, u"batchSettlementAction"_s, u"payments"_s);
  connect(settle, &QToolButton::clicked, this, &CommissionsScreen::openSettleDialog);
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadCommissionLedger()); });
  column->addWidget(bar_->bar);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"commissionsLoading"_s, kCommissionBar, body_);
  body_->addWidget(loadingPage_);
  // The returned struct only carries pointers to the page's parts. The text and the button are
  // kept as members because render and retranslate write to them later.
  const LabServicesErrorPage error =
      makeLabServicesErrorPage(u"commissionsError"_s, u"warning"_s, colours::amber, body_);
  errorPage_ = error.page;
  errorText_ = error.text;
  retry_ = error.retry;
  connect(retry_, &QPushButton::clicked, this, [this] { fireAndForget(loadCommissionLedger()); });
  body_->addWidget(errorPage_);

  // The function tells the model which string identifies a row. render makes sure that no two rows
  // share one.
  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"commissionList"_s);
  list_->setPadding(QMargins(16, 12, 16, 16));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        const CommissionLedgerEntry& e = row.entry;
        // The print joins the id, the values the card shows and the language, so a changed amount,
        // state or language gives another text to hash. The separator is the control character
        // 0x1F; without it "1" followed by "23" would read the same as "12" followed by "3". A
        // further value shown by buildCard belongs in this list too.
        const QString print = QStringList{QString::number(e.id),
                                          e.doctorName,
                                          e.requisitionNumber,
                                          commissionAmountText(e.requisitionRevenue),
                                          commissionAmountText(e.commissionEarned),
                                          e.currency,
                                          QString::number(e.isPaidOut),
                                          row.arabic ? u"ar"_s : u"en"_s}
                                  .join(u'\x1f');
        static_cast<CardSlot*>(slot)->show(qHash(print), [this, &row] { return buildCard(row); });
      });
  listPage_ = lazyListPage(list_, u"commissionListPage"_s);
  body_->addWidget(listPage_);

  auto* empty = new EmptyStatePage(u"commissionsEmpty"_s, u"commissionsEmptyText"_s, 10, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"receipt_long", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyTitle_ = empty->text();
  emptyTitle_->setFont(interfaceFont(16, QFont::Bold));
  emptyHint_ = new QLabel(empty);
  emptyHint_->setObjectName(u"commissionsEmptyHint"_s);
  emptyHint_->setAlignment(Qt::AlignCenter);
  emptyHint_->setWordWrap(true);
  applyTextStyle(emptyHint_, TextRole::bodyMedium, ColorRole::subdued);
  // The hint goes directly below the title, at the title's index plus one. The cast is tested
  // because the layout belongs to EmptyStatePage and is known here only as a QLayout.
  if (auto* emptyColumn = qobject_cast<QVBoxLayout*>(empty->layout())) {
    emptyColumn->insertWidget(emptyColumn->indexOf(emptyTitle_) + 1, emptyHint_);
  }
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // The two bar buttons are captured because they are not members. render has to follow
  // retranslate: each row carries its language, so the cards change only when the rows are made
  // anew.
  followLanguage(this, [this, settle, refresh] {
    const QString code = currentLanguageCode();
    settle->setToolTip(kCommissionBatchSettlement.pick(code));
    settle->setAccessibleName(kCommissionBatchSettlement.pick(code));
    refresh->setToolTip(kCommissionsRefresh.pick(code));
    refresh->setAccessibleName(kCommissionsRefresh.pick(code));
    retranslate();
    render();
  });
  // Until this runs the screen shows the busy page, because loading_ starts out true.
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadCommissionLedger());
  });
}

// Defined here, where LabServicesBar is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
CommissionsScreen::~CommissionsScreen() = default;

// Covers the texts that live as long as the screen. Card texts come from buildCard, and an error
// keeps the wording it was given when its load failed.
void CommissionsScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kCommissionsTitle.pick(code));
  retry_->setText(kCommissionsRetry.pick(code));
  emptyTitle_->setText(kNoCommissions.pick(code));
  emptyHint_->setText(kNoCommissionsHint.pick(code));
}

// The order of the tests decides the page: loading wins over an error, and an error over the
// entries. It works from the state fields alone, so it can be called again without a load.
void CommissionsScreen::render() {
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  if (error_) {
    errorText_->setText(*error_);
    body_->setCurrentWidget(errorPage_);
    return;
  }
  const bool arabic = isArabicUi();
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const CommissionLedgerEntry& entry : entries_) {
    const QString id = QString::number(entry.id);
    // seen[id] starts at 0 and the post-increment gives the count before this entry. Three entries
    // with id 7 get the keys "7", "7#1" and "7#2"; '#' does not occur in a number, so a made-up
    // key cannot equal another id.
    const int repeat = seen[id]++;
    rows.push_back({entry, repeat ? id + u'#' + QString::number(repeat) : id, arabic});
  }
  // Read before the move on the next line, after which the content of `rows` can no longer be
  // relied on.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

// The data and the language come from the row and not from the screen, which keeps the card in
// step with the print that was hashed for it.
QWidget* CommissionsScreen::buildCard(const Row& row) {
  const CommissionLedgerEntry& e = row.entry;
  const bool arabic = row.arabic;
  const QColor state = e.isPaidOut ? colours::green : colours::amber;
  auto* content = new QWidget;
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(14, 12, 16, 12);
  line->setSpacing(12);

  auto* badge = new QLabel(content);
  badge->setObjectName(u"commissionBadge"_s);
  badge->setPixmap(
      commissionBadge(e.isPaidOut ? u"check_circle" : u"pending", state, devicePixelRatioF()));
  line->addWidget(badge, 0, Qt::AlignVCenter);

  auto* middle = new QVBoxLayout;
  middle->setSpacing(2);
  auto* doctor = commissionLabel(u"commissionDoctor"_s, e.doctorName, content);
  doctor->setFont(interfaceFont(15, QFont::Bold));
  middle->addWidget(doctor);
  auto* requisition = commissionLabel(
      u"commissionRequisition"_s,
      kCommissionRequisitionPrefix.pick(arabic) + commissionRequisitionText(e.requisitionNumber), content);
  applyTextStyle(requisition, TextRole::bodyMedium, ColorRole::subdued);
  middle->addWidget(requisition);
  auto* bill = commissionLabel(
      u"commissionBill"_s,
      kCommissionBillPrefix.pick(arabic) + commissionAmountText(e.requisitionRevenue) + u' ' + e.currency,
      content);
  applyTextStyle(bill, TextRole::bodyMedium, ColorRole::subdued);
  middle->addWidget(bill);
  line->addLayout(middle, 1);

  auto* trailing = new QVBoxLayout;
  trailing->setSpacing(6);
  // The plus sign is part of the text: an amount text "12.50" with the currency "USD" reads
  // "+12.50 USD". This label is green for pending lines too; the badge and the chip tell the
  // state.
  auto* earned =
      commissionLabel(u"commissionEarned"_s,
                      u'+' + commissionAmountText(e.commissionEarned) + u' ' + e.currency, content);
  earned->setFont(figuresFont(15, QFont::Bold));
  earned->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::green)));
  earned->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  trailing->addWidget(earned, 0, Qt::AlignRight);
  auto* chip =
      new PillLabel(e.isPaidOut ? kCommissionSettledChip.pick(arabic) : kCommissionPendingChip.pick(arabic), content);
  chip->setObjectName(u"commissionChip"_s);
  chip->setFont(interfaceFont(11, QFont::Bold));
  if (e.isPaidOut) {
    chip->setColours(colours::green, kCommissionSettledFill);
  } else {
    // The pending chip takes the amber defined above, while the badge takes colours::amber, so a
    // change to one does not reach the other.
    chip->setColours(kCommissionPendingAmber, kCommissionPendingFill);
  }
  trailing->addWidget(chip, 0, Qt::AlignRight);
  line->addLayout(trailing);

  auto* card = new AppCard(content);
  card->setObjectName(u"commissionCard"_s);
  return card;
}

// Shows the busy page at once, waits for the ledger and renders the outcome. An exception from the
// fetch ends here as error text, so the buttons can start this without waiting for it.
QCoro::Task<> CommissionsScreen::loadCommissionLedger() {
  // The screen may be destroyed during the wait. The QPointer notices that, and the local share of
  // the repository keeps it alive until the request has finished.
  QPointer<CommissionsScreen> self(this);
  std::shared_ptr<CommissionsRepository> repository = repository_;
  // Read before the wait, so an error is worded in the language that was in use when the load
  // began.
  const bool arabic = isArabicUi();
  loading_ = true;
  error_.reset();
  render();
  std::vector<CommissionLedgerEntry> loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await repository->fetchLedgers();
  } catch (...) {
    failure = std::current_exception();
  }
  // This test has to come before the first use of a member, since the members go with the screen.
  if (!self) co_return;
  loading_ = false;
  if (failure) {
    // entries_ is left alone on a failure; the error page covers it until a later load succeeds
    // and replaces it.
    error_ = netErrorMessage(failure, arabic);
  } else {
    entries_ = std::move(loaded);
  }
  render();
}

// The language is read at the moment of opening and stays with the dialog. The screen is passed as
// the context, so it also hosts the message shown after a success.
void CommissionsScreen::openSettleDialog() {
  openCommissionSettleDialog(this, repository_, isArabicUi());
}

}  // namespace hc
