/*
 * Shows the reagent stock and lets a sealed vial be opened from its card. The coroutines
 * loadReagents and openVial change the members, then call render, which picks the loading, error,
 * empty or list page and sets the notice above it. loadFailure_ and loadedOnce_ decide together
 * whether a failure takes over the page or only adds a notice to the last good list. A vial opened
 * successfully leads to a full reload, so its new state comes from the repository and is not set
 * locally.
 */
#include "features/lab_services/ui/reagent_inventory_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/reagent_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"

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
namespace colours = lab_services_colours;

namespace {

const QColor kReagentBar(0x4A, 0x14, 0x8C);
const QColor kReagentExpiredRed(0xF4, 0x43, 0x36);

const Bilingual kReagentTitle{u"مخزون واستقرار المحاليل الكيميائية"_s,
                              u"Reagent Inventory & Open-Vial Stability"_s};
const Bilingual kReagentRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kReagentRetry{u"إعادة المحاولة"_s, u"Retry"_s};
const Bilingual kNoReagents{u"لا توجد محاليل مسجلة في المخزون."_s,
                            u"No chemical reagents cataloged."_s};
const Bilingual kReagentNotice{u"تعذر تحديث المخزون، وهذه آخر قائمة محمّلة: "_s,
                               u"The stock could not be refreshed; showing the last list: "_s};
const Bilingual kReagentValid{u"صالح"_s, u"VALID"_s};
const Bilingual kReagentExpired{u"منتهي الصلاحية"_s, u"EXPIRED"_s};
const Bilingual kReagentLot{u"التشغيلة: "_s, u"Lot: "_s};
const Bilingual kReagentCat{u" • الكتالوج: "_s, u" • Cat: "_s};
const Bilingual kReagentTests{u"الفحوص المتبقية على الجهاز: "_s, u"Tests Onboard: "_s};
const Bilingual kReagentBoxes{u" • العلب: "_s, u" • Boxes: "_s};
const Bilingual kReagentStability{u"ثبات القارورة المفتوحة: "_s, u"Open-Vial Stability: "_s};
const Bilingual kReagentDaysOpened{u" يوماً (فُتحت: "_s, u" Days (Opened: "_s};
const Bilingual kReagentSealed{u"مغلقة / لم تُفتح"_s, u"Sealed / Unopened"_s};
const Bilingual kOpenVial{u"فتح القارورة الآن"_s, u"Open Vial"_s};

QLabel* reagentLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

}  // namespace

ReagentInventoryScreen::ReagentInventoryScreen(std::shared_ptr<ReagentRepository> repository,
                                               QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"reagentInventoryScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"reagents"_s, kReagentBar, this));
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadReagents()); });
  column->addWidget(bar_->bar);

  notice_ = new QLabel(this);
  notice_->setObjectName(u"reagentLoadNotice"_s);
  notice_->setWordWrap(true);
  notice_->setContentsMargins(16, 8, 16, 8);
  notice_->setFont(interfaceFont(13, QFont::DemiBold));
  notice_->setAutoFillBackground(true);
  notice_->setStyleSheet(u"QLabel { color: %1; background: %2; }"_s.arg(
      styleSheetColor(colours::red), styleSheetColor(withOpacity(colours::red, 0.1))));
  // Hidden until render finds both a failed load and an earlier successful one.
  notice_->hide();
  column->addWidget(notice_);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"reagentLoading"_s, kReagentBar, body_);
  body_->addWidget(loadingPage_);
  const LabServicesErrorPage error =
      makeLabServicesErrorPage(u"reagentError"_s, u"cloud_off"_s, colours::red, body_);
  errorPage_ = error.page;
  errorText_ = error.text;
  retry_ = error.retry;
  // Retry runs the same load as the refresh action; the error page it sits on appears only while
  // no load has succeeded yet.
  connect(retry_, &QPushButton::clicked, this, [this] { fireAndForget(loadReagents()); });
  body_->addWidget(errorPage_);

  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"reagentList"_s);
  list_->setPadding(QMargins(16, 12, 16, 16));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        const ReagentRecord& r = row.reagent;
        // One string with what the card depends on, hashed as the identity of its content. It
        // includes row.opening, which changes nothing but the button's enabled state, and the
        // language. A missing opened date is written as a control character, so it differs from a
        // date that is present but empty. Extend the list when buildCard shows something new.
        const QString print = QStringList{QString::number(r.id),
                                          r.name,
                                          r.catalogNumber,
                                          r.lotNumber,
                                          QString::number(r.boxesInStock),
                                          QString::number(r.testsRemainingOnboard),
                                          QString::number(r.openVialStabilityDays),
                                          reagentOpenedDate(r).value_or(u"\x1e"_s),
                                          QString::number(r.isExpired),
                                          QString::number(row.opening),
                                          row.arabic ? u"ar"_s : u"en"_s}
                                  .join(u'\x1f');
        static_cast<CardSlot*>(slot)->show(qHash(print), [this, &row] { return buildCard(row); });
      });
  listPage_ = lazyListPage(list_, u"reagentListPage"_s);
  body_->addWidget(listPage_);
  auto* empty = new EmptyStatePage(u"reagentEmpty"_s, u"reagentEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"science", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // Comes after the widgets are built because both calls in it write to them. The rows must be
  // rendered again too, since their cards hold text in the language stored with each row.
  followLanguage(this, [this, refresh] {
    const QString code = currentLanguageCode();
    refresh->setToolTip(kReagentRefresh.pick(code));
    refresh->setAccessibleName(kReagentRefresh.pick(code));
    retranslate();
    render();
  });
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadReagents());
  });
}

ReagentInventoryScreen::~ReagentInventoryScreen() = default;

void ReagentInventoryScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kReagentTitle.pick(code));
  retry_->setText(kReagentRetry.pick(code));
  emptyText_->setText(kNoReagents.pick(code));
}

void ReagentInventoryScreen::render() {
  const bool arabic = isArabicUi();
  // Separates two kinds of failure. If the first load fails there is nothing to keep and the error
  // page is shown; if a list of 12 reagents was loaded and the next refresh fails, the 12 stay and
  // the notice explains that they may be old.
  const bool keptList = loadFailure_ && loadedOnce_;
  // loadFailure_ keeps its text while a new load runs, so loading_ has to be tested as well, or
  // the old notice would stand above the busy page.
  notice_->setVisible(keptList && !loading_);
  if (keptList) notice_->setText(kReagentNotice.pick(arabic) + *loadFailure_);
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  // Tested after loading_, so that a retry from the error page shows the busy page while it runs.
  if (loadFailure_ && !loadedOnce_) {
    errorText_->setText(*loadFailure_);
    body_->setCurrentWidget(errorPage_);
    return;
  }
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const ReagentRecord& reagent : reagents_) {
    const QString id = QString::number(reagent.id);
    // Gives repeated ids distinct row keys: a second reagent with id 5 becomes "5#1", a third
    // "5#2". The opening state is still looked up by the plain id, so rows sharing an id have
    // their buttons disabled together.
    const int repeat = seen[id]++;
    rows.push_back({reagent, repeat ? id + u'#' + QString::number(repeat) : id,
                    opening_.contains(reagent.id), arabic});
  }
  // Must be read before the rows are moved away in the next statement.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

QWidget* ReagentInventoryScreen::buildCard(const Row& row) {
  const ReagentRecord& r = row.reagent;
  const bool arabic = row.arabic;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  auto* name = reagentLabel(u"reagentName"_s, r.name, content);
  name->setFont(interfaceFont(16, QFont::Bold));
  top->addWidget(name, 1);
  // One colour serves both the chip's text and, at 15 % opacity, its background, so the two cannot
  // disagree about validity.
  const QColor state = r.isExpired ? kReagentExpiredRed : colours::green;
  auto* chip = new PillLabel(
      r.isExpired ? kReagentExpired.pick(arabic) : kReagentValid.pick(arabic), content);
  chip->setObjectName(u"reagentValidity"_s);
  chip->setFont(interfaceFont(11, QFont::Bold));
  chip->setColours(state, withOpacity(state, 0.15));
  chip->setRadius(6);
  top->addWidget(chip, 0, Qt::AlignTop);
  column->addLayout(top);
  auto* lot = reagentLabel(
      u"reagentLot"_s,
      kReagentLot.pick(arabic) + r.lotNumber + kReagentCat.pick(arabic) + r.catalogNumber, content);
  applyTextStyle(lot, TextRole::bodyMedium, ColorRole::onSurface);
  column->addWidget(lot);
  auto* stock = reagentLabel(u"reagentStock"_s,
                             kReagentTests.pick(arabic) + QString::number(r.testsRemainingOnboard) +
                                 kReagentBoxes.pick(arabic) + QString::number(r.boxesInStock),
                             content);
  applyTextStyle(stock, TextRole::bodyMedium, ColorRole::onSurface);
  column->addWidget(stock);
  // A vial without an opened date gets the sealed wording inside the brackets: with 30 days the
  // English text reads "Open-Vial Stability: 30 Days (Opened: Sealed / Unopened)".
  auto* stability =
      reagentLabel(u"reagentStability"_s,
                   kReagentStability.pick(arabic) + QString::number(r.openVialStabilityDays) +
                       kReagentDaysOpened.pick(arabic) +
                       reagentOpenedDate(r).value_or(kReagentSealed.pick(arabic)) + u')',
                   content);
  applyTextStyle(stability, TextRole::bodySmall, ColorRole::subdued);
  column->addWidget(stability);
  // The rule and the button exist only on cards of sealed vials; after a successful opening, the
  // reload decides whether they appear again.
  if (r.isSealed()) {
    auto* rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
    column->addWidget(rule);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* open =
        new QPushButton(materialIcon(u"lock_open", kReagentBar), kOpenVial.pick(arabic), content);
    open->setObjectName(u"openVialButton"_s);
    open->setAutoDefault(false);
    open->setCursor(Qt::PointingHandCursor);
    open->setFont(interfaceFont(13, QFont::Bold));
    // The row is a snapshot, so the button is disabled by rendering again with row.opening set and
    // not by changing the existing button.
    open->setEnabled(!row.opening);
    // %1 is used for both text and border, and %2 is the same colour at 40 % for the disabled
    // state; arg fills both markers in one call.
    open->setStyleSheet(
        u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
        u" border-radius: 10px; padding: 6px 14px; }"
        u"QPushButton:disabled { color: %2; border-color: %2; }"_s.arg(
            styleSheetColor(kReagentBar), styleSheetColor(withOpacity(kReagentBar, 0.4))));
    // The id is copied because r refers into a row that later renders replace, while the button
    // may be clicked long after this method returns.
    const qint64 id = r.id;
    connect(open, &QPushButton::clicked, this, [this, id] { fireAndForget(openVial(id)); });
    actions->addWidget(open);
    column->addLayout(actions);
  }
  auto* card = new AppCard(content);
  card->setObjectName(u"reagentCard"_s);
  return card;
}

QCoro::Task<> ReagentInventoryScreen::loadReagents() {
  QPointer<ReagentInventoryScreen> self(this);
  std::shared_ptr<ReagentRepository> repository = repository_;
  // The language is read before the wait, so an error is worded in the language that was current
  // when the load began.
  const bool arabic = isArabicUi();
  loading_ = true;
  render();
  std::vector<ReagentRecord> loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await repository->fetchReagents();
  } catch (...) {
    failure = std::current_exception();
  }
  // The screen may have been deleted during the wait. Up to this line the coroutine uses only its
  // locals, and the members are touched from here on.
  if (!self) co_return;
  loading_ = false;
  if (failure) {
    // reagents_ is left as it was, which is what allows render to keep showing the last list under
    // the notice.
    loadFailure_ = netErrorMessage(failure, arabic);
  } else {
    reagents_ = std::move(loaded);
    // Records that a reply has arrived, not that it had entries: after an empty stock was loaded,
    // a failed refresh shows the empty page with the notice and not the error page.
    loadedOnce_ = true;
    loadFailure_.reset();
  }
  render();
}

QCoro::Task<> ReagentInventoryScreen::openVial(qint64 reagentId) {
  // A second request for a vial already being opened ends here. The set is keyed by id, so
  // different vials can be opened at the same time without blocking each other.
  if (opening_.contains(reagentId)) co_return;
  QPointer<ReagentInventoryScreen> self(this);
  std::shared_ptr<ReagentRepository> repository = repository_;
  const bool arabic = isArabicUi();
  opening_.insert(reagentId);
  // Shows the button as disabled before the request goes out; changing the set alone would not
  // alter the cards.
  render();
  std::exception_ptr failure;
  try {
    co_await repository->openReagentVial(reagentId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Removed before the outcome is looked at, so both paths render the row without its opening
  // state and a failed vial can be tried again.
  opening_.remove(reagentId);
  if (failure) {
    // Nothing was reloaded on this path, so the list has to be rendered here for the button to be
    // enabled again.
    render();
    showErrorMessage(this, netErrorMessage(failure, arabic));
    co_return;
  }
  // The screen was found alive just above, so the member call is valid. loadReagents keeps its own
  // guard for its own wait, and nothing here uses the screen after it returns.
  co_await loadReagents();
}

}  // namespace hc
