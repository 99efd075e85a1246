/*
 * Builds the sheet that takes a patient's deposit, then posts it, prints the slip and closes. The
 * constructor lays out the fields and ties the amount field to showWords. submitAdvanceDeposit
 * checks the input during the button press, copies what it needs and leaves the rest to a
 * coroutine that may outlive the sheet. beginSubmission and endSubmission bracket that work, and
 * isSubmitting turns away a second press in between.
 */
#include "features/finance/ui/advance_deposit_dialog.h"

#include "core/amount_in_words.h"
#include "core/async.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/number_format.h"
#include "core/print/thermal_printer_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/haptics.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kDepositGreen(0x16, 0xC6, 0x0C);

struct DepositTexts {
  Bilingual title{u"سند قبض تأمين مالي مقدم (Advance Deposit)"_s,
                  u"Patient Advance Deposit Slip"_s};
  Bilingual subtitle{u"تسجيل دفعة أمانات وتوريدها لحساب المطلوبات (2200)"_s,
                     u"Credited to Patient Liabilities & Cashier Drawer (1010)"_s};
  Bilingual patient{u"رقم أو هوية المريض *"_s, u"Patient ID / UUID *"_s};
  Bilingual amount{u"مبلغ التأمين المقدم (ريال) *"_s, u"Deposit Amount (YER) *"_s};
  Bilingual notes{u"بيان وسند التأمين"_s, u"Deposit Purpose / Notes"_s};
  Bilingual receive{u"استلام المبلغ وطباعة السند الحراري"_s, u"RECEIVE DEPOSIT & PRINT SLIP"_s};
  Bilingual failed{u"فشل استلام التأمين: "_s, u"Deposit Failed: "_s};
};

// Built on the first call and shared afterwards by the constructor and the coroutine's failure
// message.
const DepositTexts& depositTexts() {
  static const DepositTexts texts;
  return texts;
}

QString depositReceivedText(double amount, bool arabic) {
  const QString figure = formatFixedQ(amount, 2);
  return arabic ? u"✅ تم استلام دفعة التأمين المقدم بقيمة "_s + figure + u" ريال وطباعة السند!"_s
                : u"✅ Advance Deposit of "_s + figure + u" YER credited to Liabilities (2200)!"_s;
}

// The text form of `data[key]`, or `fallback` when it is absent or null.
QString depositReplyText(const Json& data, const char* key, const QString& fallback) {
  // Looks the key up without inserting it, so a missing key is no error. A value that is not a
  // string, such as the number 17, still comes out as text.
  const auto found = data.find(key);
  return found == data.end() || found->is_null() ? fallback : textFormQ(*found);
}

}  // namespace

const Bilingual& AdvanceDepositDialog::missingFieldsText() {
  static const Bilingual text{u"يرجى إدخال رقم المريض ومبلغ تأمين صحيح."_s,
                              u"Please provide Patient ID and valid deposit amount."_s};
  return text;
}

AdvanceDepositDialog::AdvanceDepositDialog(bool arabic, std::shared_ptr<ApiClient> client,
                                           CashierShiftsNotifier* shifts, QWidget* parent)
    : CashDialog(arabic, parent), client_(std::move(client)), shifts_(shifts) {
  setObjectName(u"advanceDepositDialog"_s);
  const DepositTexts& t = depositTexts();
  const Theme& theme = currentTheme();
  // Comes first because it returns the column that the widgets below are added to, from top to
  // bottom.
  QVBoxLayout* column =
      buildCard({u"savings"_s, kDepositGreen, t.title.pick(arabic), t.subtitle.pick(arabic)});

  patient_ = addCashField(column, u"depositPatient"_s, t.patient.pick(arabic), u"person"_s,
                          theme.colors.subdued);
  amount_ =
      addCashField(column, u"depositAmount"_s, t.amount.pick(arabic), u"payments"_s, kDepositGreen);
  // Set before textChanged is connected: showWords writes to words_, which is only created further
  // down, so a signal at this point would reach an unset pointer. The showWords call at the end of
  // the constructor supplies the words for 50000 instead.
  amount_->setText(u"50000"_s);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(cashAmountFont(18));
  connect(amount_, &QLineEdit::textChanged, this, &AdvanceDepositDialog::showWords);

  words_ = new QLabel(this);
  words_->setObjectName(u"depositWords"_s);
  words_->setWordWrap(true);
  // The words are Arabic in both interface languages, so the direction is fixed here and not
  // inherited.
  words_->setLayoutDirection(Qt::RightToLeft);
  words_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  words_->setFont(interfaceFont(14, QFont::Bold));
  words_->setContentsMargins(14, 10, 14, 10);
  words_->setStyleSheet(
      u"QLabel#depositWords { background: %1; border: 1px solid %2; border-radius: 10px;"
      u" color: %3; }"_s.arg(styleSheetColor(withOpacity(kDepositGreen, 0.08)),
                             styleSheetColor(withOpacity(kDepositGreen, 0.35)),
                             styleSheetColor(kDepositGreen.darker(140))));
  column->addWidget(words_);

  auto* notesLabel = new QLabel(t.notes.pick(arabic), this);
  applyTextStyle(notesLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(notesLabel);
  notes_ = new QPlainTextEdit(u"Inpatient / Surgery Advance Deposit"_s, this);
  notes_->setObjectName(u"depositNotes"_s);
  notes_->setAccessibleName(t.notes.pick(arabic));
  // Without this, Tab would be typed into the notes and keyboard users could not move on with it.
  notes_->setTabChangesFocus(true);
  // Two lines of text plus 20 px: a line spacing of 17 gives a height of 54.
  notes_->setFixedHeight(QFontMetrics(notes_->font()).lineSpacing() * 2 + 20);
  column->addWidget(notes_);

  column->addSpacing(6);
  column->addWidget(makeActionButton(u"print"_s, t.receive.pick(arabic), kDepositGreen));
  connect(actionButton(), &QPushButton::clicked, this, &AdvanceDepositDialog::submitAdvanceDeposit);
  showWords();
}

QString AdvanceDepositDialog::wordsText() const {
  return words_->text();
}

void AdvanceDepositDialog::showWords() {
  words_->setText(amountInArabicWords(cashAmountFromText(amount_->text()).value_or(0.0)));
}

void AdvanceDepositDialog::submitAdvanceDeposit() {
  // A press while a submission is running ends here without a message, and so does one in a dialog
  // built without a client.
  if (isSubmitting() || !client_) return;
  const bool arabic = isArabic();
  const QString patient = patient_->text().trimmed();
  const std::optional<double> amount = cashAmountFromText(amount_->text());
  // The order matters: the amount is dereferenced only once it is known to hold a value. A patient
  // of spaces alone is empty after trimming, and an amount of 0 is refused like a missing one.
  if (patient.isEmpty() || !amount || *amount <= 0) {
    showCashMessage(missingFieldsText().pick(arabic), false);
    return;
  }
  // Marks the submission as running before the coroutine starts, so the check at the top already
  // applies when the first await gives control back.
  beginSubmission();
  playHaptic(HapticKind::lightImpact);
  Json body{{"patient_id", toStd(patient)},
            {"amount", *amount},
            {"notes", toStd(notes_->toPlainText().trimmed())}};
  // The closure holds its own body, amount and language and a share of the client, so posting and
  // printing do not need the sheet. self turns null if the sheet is destroyed meanwhile.
  launch([self = QPointer<AdvanceDepositDialog>(this), client = client_, body = std::move(body),
          amount = *amount, arabic]() -> QCoro::Task<> {
    // Kept outside the try so that success and failure both pass through endSubmission before they
    // part.
    std::exception_ptr failure;
    try {
      const QString fallback = u"Deposit failed."_s;
      const Json reply =
          co_await postCashDeskWrite(*client, cash_desk_paths::advanceDeposit, body, fallback);
      const Json* data = reply.contains("data") ? &reply["data"] : nullptr;
      // A reply without a usable map becomes an exception and takes the same path as a failed
      // post, so no slip is printed.
      if (!data || !data->is_object()) {
        throw FormatError("The deposit reply carries no \"data\" map");
      }
      // The drawer holds the money now, whatever becomes of the sheet.
      if (self && self->shifts_) fireAndForget(self->shifts_->loadActiveShift());
      const QString receipt = depositReplyText(*data, "receipt_number", u"DEP-00"_s);
      const QString patientName = depositReplyText(*data, "patient_name", u"Patient"_s);
      const QString title = u"Hospital Treasury Advance Deposit"_s;
      const QString today = todayOnThisMachine().toString(u"yyyy-MM-dd"_s);
      co_await ThermalPrinterService::instance().printReceipt(title, today, receipt, patientName,
                                                              amount);
    } catch (...) {
      failure = std::current_exception();
    }
    // The sheet may have gone during either await, so this check precedes the uses of self below.
    // Nothing suspends after it, so self cannot vanish between the check and those uses.
    if (!endSubmission(self)) co_return;
    if (failure) {
      self->showCashMessage(depositTexts().failed.pick(arabic) + netErrorMessage(failure, arabic),
                            false);
      co_return;
    }
    self->closeWithMessage(depositReceivedText(amount, arabic), true);
  });
}

}  // namespace hc
