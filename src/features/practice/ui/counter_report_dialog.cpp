/*
 * Shows a form with a single text field for a reply on a referral and sends it through the
 * dashboard notifier. The constructor creates the widgets without texts, and retranslate fills
 * them in the current language. A click on the submit button goes through submit, which turns away
 * blank texts and repeated clicks, to the coroutine send. That one locks the form, waits for the
 * outcome, unlocks it, shows the result and closes the dialog only for a kept write.
 */
#include "features/practice/ui/counter_report_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

}  // namespace

// Like the other texts below, this one is built on first use and lives to the end of the program,
// so callers may keep the reference.
const Bilingual& CounterReportDialog::titleText() {
  static const Bilingual text{u"التقرير الطبي العكسي"_s, u"Write Counter-Report"_s};
  return text;
}

const Bilingual& CounterReportDialog::hintText() {
  static const Bilingual text{u"اكتب ردك السريري للطبيب المحيل هنا..."_s,
                              u"Type your clinical feedback to the referring doctor..."_s};
  return text;
}

const Bilingual& CounterReportDialog::submitText() {
  static const Bilingual text{u"إرسال التقرير"_s, u"Submit Report"_s};
  return text;
}

const Bilingual& CounterReportDialog::cancelText() {
  static const Bilingual text{u"إلغاء"_s, u"Cancel"_s};
  return text;
}

const Bilingual& CounterReportDialog::sentText() {
  static const Bilingual text{u"تم إرسال التقرير بنجاح!"_s, u"Report sent successfully!"_s};
  return text;
}

CounterReportDialog::CounterReportDialog(qint64 referralId, DoctorDashboardNotifier& notifier,
                                         QWidget* parent)
    : QWidget(parent), referralId_(referralId), notifier_(&notifier) {
  setObjectName(u"counterReportDialog"_s);
  setMinimumWidth(440);
  styleAsCard(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);

  title_ = new QLabel(this);
  title_->setObjectName(u"counterReportTitle"_s);
  applyTextStyle(title_, TextRole::titleLarge);
  column->addWidget(title_);

  field_ = new QPlainTextEdit(this);
  field_->setObjectName(u"counterReportField"_s);
  field_->setTabChangesFocus(true);
  const int line = QFontMetrics(field_->font()).lineSpacing();
  // Sized for three lines of text: line spacing, the document margin and frame above and below,
  // and 8 to spare. A spacing of 16, a margin of 4 and a frame of 1 give 48 + 8 + 2 + 8 = 66.
  field_->setFixedHeight(line * 3 + 2 * static_cast<int>(field_->document()->documentMargin()) +
                         2 * field_->frameWidth() + 8);
  column->addWidget(field_);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(u"counterReportProgress"_s);
  // A range of 0 to 0 turns the bar into a busy indicator, since the progress of the write is
  // unknown.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progress_->setVisible(false);
  column->addWidget(progress_);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(u"counterReportCancelButton"_s);
  cancel_->setFlat(true);
  cancel_->setCursor(Qt::PointingHandCursor);
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel_);
  submit_ = new QPushButton(this);
  submit_->setObjectName(u"counterReportSubmitButton"_s);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setDefault(true);
  connect(submit_, &QPushButton::clicked, this, &CounterReportDialog::submit);
  actions->addWidget(submit_);
  column->addLayout(actions);

  // retranslate writes to the title, the field and both buttons, so it may only be registered once
  // they exist.
  followLanguage(this, [this] { retranslate(); });
  field_->setFocus();
}

void CounterReportDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(titleText().pick(code));
  field_->setPlaceholderText(hintText().pick(code));
  cancel_->setText(cancelText().pick(code));
  submit_->setText(submitText().pick(code));
}

// The field becomes read-only, not disabled, so the text stays readable and selectable. Cancel
// stays enabled, which means the dialog can vanish while send is waiting.
void CounterReportDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  submit_->setEnabled(!submitting);
  field_->setReadOnly(submitting);
  progress_->setVisible(submitting);
}

void CounterReportDialog::submit() {
  // A report of blanks says nothing: it is not sent.
  const QString text = field_->toPlainText().trimmed();
  // A field holding three spaces trims to an empty text and stops here. notifier_ turns null by
  // itself once the notifier is destroyed.
  if (submitting_ || text.isEmpty() || !notifier_) return;
  fireAndForget(send(text));
}

// Takes the text by value, because the coroutine has to own it across the wait.
QCoro::Task<> CounterReportDialog::send(QString text) {
  QPointer<CounterReportDialog> self(this);
  setSubmitting(true);
  const WriteOutcome outcome = co_await notifier_->submitCounterReport(referralId_, text);
  if (!self) co_return;
  setSubmitting(false);
  // Emitted after the form is unlocked, so a listener already sees isSubmitting() as false.
  Q_EMIT submissionFinished();
  const WriteReport report = reportWrite(outcome, sentText(), isArabicUi());
  showWriteReport(this, report);
  // Closing comes last, since the message above still uses this dialog as its context.
  if (report.kept()) CentredDialog::closeWith(this, true);
}

void openCounterReportDialog(QWidget* context, DoctorDashboardNotifier& notifier,
                             qint64 referralId) {
  CentredDialog::open(context, new CounterReportDialog(referralId, notifier));
}

}  // namespace hc
