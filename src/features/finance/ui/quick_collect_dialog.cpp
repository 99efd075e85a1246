/*
 * Builds a payment sheet over the front desk's list of pending tasks and collects one of them.
 * Desk state flows in through showTasks, which rebuilds the drop-down from a copy of the list;
 * chooseTask turns the picked row into a task id and fills in the amount. submitQuickCollect looks
 * that id up again in the desk's current list, then awaits the server call in a coroutine. Sheet
 * and desk can each be destroyed around that wait, so the coroutine holds both through QPointer
 * and leaves the sheet alone once endSubmission returns false.
 */
#include "features/finance/ui/quick_collect_dialog.h"

#include "core/async.h"
#include "core/print/thermal_printer_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/reception/state/reception_notifier.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kCollectGreen(0x16, 0xC6, 0x0C);
const QColor kCollectGrey(0x9E, 0x9E, 0x9E);

struct QuickCollectTexts {
  Bilingual title{u"التحصيل السريع (POS)"_s, u"Quick Collect (POS)"_s};
  Bilingual empty{u"لا توجد فواتير أو مهام معلقة للتحصيل."_s,
                  u"No pending bills/tasks found to collect."_s};
  Bilingual task{u"اختر الفاتورة / المهمة المعلقة"_s, u"Select Pending Invoice / Task"_s};
  Bilingual amount{u"المبلغ الفعلي المحصل (ريال)"_s, u"Actual Amount Collected (YER)"_s};
  Bilingual note{u"ملاحظات الصندوق / تبرير الخصم"_s, u"Cashier Note / Discount Justification"_s};
  Bilingual collect{u"تحصيل وطباعة الإيصال"_s, u"COLLECT & PRINT RECEIPT"_s};
  Bilingual collected{u"تم التحصيل وحفظ العملية بنجاح!"_s,
                      u"Payment collected & logged to drawer!"_s};
};

// Built on the first call and shared after that, so no strings are created at program start.
const QuickCollectTexts& quickCollectTexts() {
  static const QuickCollectTexts texts;
  return texts;
}

// Empty when the id does not read as an integer. Such a task still gets a row in the list, but
// choosing it leaves nothing selected and the collect button disabled.
std::optional<qint64> collectTaskId(const Json& task) {
  const std::optional<long long> id = readIntegerText(member(task, "id"));
  if (!id) return std::nullopt;
  return static_cast<qint64>(*id);
}

QString collectTaskLabel(const Json& task) {
  return textOr(task, "patient_name") + u" - "_s + textOr(task, "task_type") + u" ("_s +
         textOr(task, "expected_amount") + u" YER)"_s;
}

}  // namespace

const Bilingual& QuickCollectDialog::taskGoneText() {
  static const Bilingual text{
      u"لم تعد هذه الفاتورة معلقة: حُصّلت أو أُلغيت. اختر فاتورة أخرى."_s,
      u"This bill is no longer pending: it was collected or withdrawn. Choose another."_s};
  return text;
}

QuickCollectDialog::QuickCollectDialog(bool arabic, ReceptionNotifier* desk, QWidget* parent)
    : CashDialog(arabic, parent), desk_(desk) {
  setObjectName(u"quickCollectDialog"_s);
  const QuickCollectTexts& t = quickCollectTexts();
  QVBoxLayout* column = buildCard({u"payments"_s, kCollectGreen, t.title.pick(arabic), {}});

  empty_ = new QLabel(t.empty.pick(arabic), this);
  empty_->setObjectName(u"quickCollectEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setFont(interfaceFont(15, QFont::Bold));
  empty_->setStyleSheet(u"color: %1; padding: 24px 0;"_s.arg(styleSheetColor(kCollectGrey)));
  column->addWidget(empty_);

  form_ = new QWidget(this);
  form_->setAutoFillBackground(false);
  auto* formColumn = new QVBoxLayout(form_);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(column->spacing());
  auto* taskLabel = new QLabel(t.task.pick(arabic), form_);
  applyTextStyle(taskLabel, TextRole::labelLarge, ColorRole::subdued);
  formColumn->addWidget(taskLabel);
  tasks_ = new QComboBox(form_);
  tasks_->setObjectName(u"quickCollectTask"_s);
  tasks_->setAccessibleName(t.task.pick(arabic));
  tasks_->setPlaceholderText(t.task.pick(arabic));
  tasks_->setMinimumHeight(42);
  // activated fires for a user's pick, not for setCurrentIndex, so a rebuild of the list does not
  // overwrite an amount the cashier has typed.
  connect(tasks_, &QComboBox::activated, this, &QuickCollectDialog::chooseTask);
  formColumn->addWidget(tasks_);

  amount_ = addCashField(formColumn, u"quickCollectAmount"_s, t.amount.pick(arabic),
                         u"attach_money"_s, kCollectGreen);
  amount_->setInputMethodHints(Qt::ImhDigitsOnly);
  amount_->setFont(cashAmountFont(18));

  auto* noteLabel = new QLabel(t.note.pick(arabic), form_);
  applyTextStyle(noteLabel, TextRole::labelLarge, ColorRole::subdued);
  formColumn->addWidget(noteLabel);
  note_ = new QPlainTextEdit(form_);
  note_->setObjectName(u"quickCollectNote"_s);
  note_->setAccessibleName(t.note.pick(arabic));
  note_->setTabChangesFocus(true);
  // Room for two lines of text plus 20 pixels: a line spacing of 17 gives 54.
  note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 20);
  formColumn->addWidget(note_);

  formColumn->addSpacing(6);
  SheetActionButton* button = makeActionButton(u"print"_s, t.collect.pick(arabic), kCollectGreen);
  button->setFixedHeight(54);
  formColumn->addWidget(button);
  connect(button, &QPushButton::clicked, this, &QuickCollectDialog::submitQuickCollect);
  column->addWidget(form_);

  // showTasks touches the list, the form and the empty line, so it runs only after all of them
  // exist. Later states arrive through the signal; the first is read directly.
  if (desk_) {
    connect(desk_, &ReceptionNotifier::stateChanged, this, &QuickCollectDialog::showTasks);
    showTasks(desk_->state());
    runAfterFirstFrame(this, [this] {
      // The desk may be gone by the time the first frame has been drawn, hence the second check.
      if (desk_) fireAndForget(desk_->refreshAll());
    });
  } else {
    showTasks(ReceptionState{});
  }
}

// Reads the explicit hidden flag, which is right even before the dialog itself is on screen, when
// isVisible would be false.
bool QuickCollectDialog::showsNoTasks() const {
  return !empty_->isHidden();
}

void QuickCollectDialog::showTasks(const ReceptionState& state) {
  // The list is rebuilt only when the tasks changed, so a choice stays put
  // while the desk reloads its other figures.
  if (state.pendingTasks != shown_) {
    shown_ = state.pendingTasks;
    // Clearing and refilling would otherwise emit currentIndexChanged for rows nobody picked.
    const QSignalBlocker blocker(tasks_);
    tasks_->clear();
    int keep = -1;
    for (const Json& task : shown_) {
      const std::optional<qint64> id = collectTaskId(task);
      // count() before the add is the index the new row will get: with two rows already in, a
      // matching third task gives 2. Without a match keep stays -1.
      if (id && id == selected_) keep = tasks_->count();
      tasks_->addItem(collectTaskLabel(task), id ? QVariant(*id) : QVariant());
    }
    // Index -1 leaves no row current, so the placeholder shows again. The selection is dropped
    // with it, so the button cannot act on a task that has left the list.
    tasks_->setCurrentIndex(keep);
    if (keep < 0) selected_.reset();
  }
  empty_->setHidden(!shown_.empty());
  form_->setHidden(shown_.empty());
  updateActionButton();
}

// Rows were added in the order of shown_, so the row index is also the task's index there.
// Whatever amount was typed gives way to the new task's expected one.
void QuickCollectDialog::chooseTask(int index) {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  const Json& task = shown_[static_cast<std::size_t>(index)];
  selected_ = collectTaskId(task);
  amount_->setText(textOr(task, "expected_amount"));
  updateActionButton();
}

// Adds the need for a chosen task to the base class's rule. It runs after the base so that its
// setEnabled has the last word, and steps aside during a submission so that a list arriving then
// does not enable the button from here.
void QuickCollectDialog::updateActionButton() {
  CashDialog::updateActionButton();
  if (actionButton() && !isSubmitting()) actionButton()->setEnabled(selected_.has_value());
}

// Does nothing while a collection runs, without a desk or a chosen task, or with an empty amount.
// These checks and the lookup come before beginSubmission, so an early return has nothing to undo.
void QuickCollectDialog::submitQuickCollect() {
  if (isSubmitting() || !desk_ || !selected_ || amount_->text().isEmpty()) return;
  const bool arabic = isArabic();
  const qint64 taskId = *selected_;
  // The task as the desk holds it now.
  std::optional<Json> task;
  for (const Json& pending : desk_->state().pendingTasks) {
    // An id that cannot be read compares unequal to taskId, so such tasks are passed over.
    if (collectTaskId(pending) == taskId) {
      task = pending;
      break;
    }
  }
  if (!task) {
    showCashMessage(taskGoneText().pick(arabic), false);
    return;
  }
  beginSubmission();
  // One number serves both the request and the receipt, so the two agree.
  const double amount = cashAmountFromText(amount_->text()).value_or(0.0);
  Json payload{{"amount_collected", amount},
               {"reception_note", toStd(note_->toPlainText().trimmed())}};
  QString patient = textOr(*task, "patient_name");
  if (patient.isEmpty()) patient = u"Walk-in Patient"_s;
  launch([self = QPointer<QuickCollectDialog>(this), desk = desk_, taskId,
          payload = std::move(payload), patient, amount, arabic]() -> QCoro::Task<> {
    if (!desk) {
      endSubmission(self);
      co_return;
    }
    const WriteOutcome outcome = co_await desk->resolveTask(taskId, payload);
    if (outcome.isPosted()) {
      // The money is in the drawer: the receipt prints whatever became of
      // the sheet.
      fireAndForget(ThermalPrinterService::instance().printReceipt(
          u"Quenor Hospital"_s, todayOnThisMachine().toString(u"yyyy-MM-dd"_s),
          u"INV-"_s + QString::number(taskId), patient, amount));
    }
    // self may be used below only when this returns true.
    if (!endSubmission(self)) co_return;
    if (!outcome.isPosted()) {
      self->showCashMessage(outcome.message(arabic), false);
      co_return;
    }
    self->closeWithMessage(quickCollectTexts().collected.pick(arabic), true);
  });
}

}  // namespace hc
