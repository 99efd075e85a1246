/*
 * Builds the dialog that charges a walk-in service, and runs the charge from the button to the
 * printed receipt. The preset chips only fill the service and amount fields, so a preset and a
 * typed charge take the same path through submitAdHocCharge. That method checks the fields, builds
 * the request and launches a coroutine that posts it, starts a reload of the shift and the ledger,
 * prints, and closes the dialog with a message. What the coroutine needs from the fields is copied
 * beforehand, and it reaches the dialog only through a QPointer.
 */
#include "features/finance/ui/ad_hoc_charge_dialog.h"

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/print/thermal_printer_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "shell/widgets/date_time_picker.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kAdHocBlue(0x00, 0x88, 0xFE);
const QColor kAdHocGreen(0x16, 0xC6, 0x0C);

struct AdHocTexts {
  Bilingual title{u"تحصيل فوري لخدمة عاجلة (Ad-hoc POS)"_s, u"Direct Ad-Hoc Service Charge"_s};
  Bilingual subtitle{u"تسجيل مباشر، طباعة إيصال، وترحيل لدفتر الأستاذ"_s,
                     u"Billed, printed, and posted to General Ledger"_s};
  Bilingual patient{u"رقم أو هوية المريض *"_s, u"Patient ID / Phone / UUID *"_s};
  Bilingual service{u"اسم الخدمة الطبية *"_s, u"Medical Service / Procedure *"_s};
  Bilingual amount{u"المبلغ المستحق (ريال) *"_s, u"Charge Amount (YER) *"_s};
  Bilingual payment{u"طريقة الدفع"_s, u"Payment"_s};
  Bilingual collect{u"تحصيل فوري وطباعة السند"_s, u"COLLECT & PRINT RECEIPT"_s};
  Bilingual failed{u"فشل التحصيل: "_s, u"Charge Failed: "_s};
};

// Built on first use and then shared, so the references taken from it stay valid.
const AdHocTexts& adHocTexts() {
  static const AdHocTexts texts;
  return texts;
}

// The amount comes in already formatted; only the currency word and the sentence around it depend
// on the language.
QString adHocCollectedText(const QString& amount, const QString& service, bool arabic) {
  return arabic ? u"✅ تم تحصيل "_s + amount + u" ريال مقابل \""_s + service + u"\"!"_s
                : u"✅ Collected "_s + amount + u" YER for \""_s + service + u"\"!"_s;
}

}  // namespace

// The prices are text because a chip puts them straight into the amount field, where they are
// parsed like typed input. The position in this list is also the chip's number in its object name
// and in presetChip().
const std::vector<AdHocChargeDialog::ServicePreset>& AdHocChargeDialog::servicePresets() {
  static const std::vector<ServicePreset> presets{
      {u"تضميد جروح / Wound Dressing"_s, u"3000"_s},
      {u"حقن عضلي/وريدي / Injection Fee"_s, u"1500"_s},
      {u"تخطيط قلب / 12-Lead ECG"_s, u"5000"_s},
      {u"تقرير طبي معتمد / Medical Report"_s, u"10000"_s},
      {u"بزل وغسيل أذن / Ear Irrigation"_s, u"4000"_s},
      {u"جبيرة وتثبيت / Splint Application"_s, u"8000"_s},
  };
  return presets;
}

const Bilingual& AdHocChargeDialog::missingFieldsText() {
  static const Bilingual text{u"يرجى تعبئة جميع الحقول المطلوبة."_s,
                              u"Please fill all required fields."_s};
  return text;
}

// `shifts` and `ledger` may be null, in which case their reload is skipped after a charge. Without
// a client the dialog still opens, but its button does nothing.
AdHocChargeDialog::AdHocChargeDialog(bool arabic, std::shared_ptr<ApiClient> client,
                                     CashierShiftsNotifier* shifts, ChartOfAccountsNotifier* ledger,
                                     QWidget* parent)
    : CashDialog(arabic, parent), client_(std::move(client)), shifts_(shifts), ledger_(ledger) {
  setObjectName(u"adHocChargeDialog"_s);
  const AdHocTexts& t = adHocTexts();
  const Theme& theme = currentTheme();
  QVBoxLayout* column =
      buildCard({u"flash_on"_s, kAdHocBlue, t.title.pick(arabic), t.subtitle.pick(arabic)});

  // The presets, in one scrolling row.
  auto* presetArea = new QScrollArea(this);
  presetArea->setObjectName(u"adHocPresets"_s);
  presetArea->setFrameShape(QFrame::NoFrame);
  presetArea->setWidgetResizable(true);
  presetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height is fixed and the vertical bar is off, so the chips can only scroll sideways.
  presetArea->setFixedHeight(52);
  presetArea->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  presetArea->viewport()->setAutoFillBackground(false);
  auto* presetRow = new QWidget(presetArea);
  presetRow->setAutoFillBackground(false);
  auto* presetLayout = new QHBoxLayout(presetRow);
  presetLayout->setContentsMargins(0, 0, 0, 0);
  presetLayout->setSpacing(8);
  const QString chipStyle =
      u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
      u" padding: 4px 12px; min-height: 26px; font-size: 13px; font-weight: 600; }"_s.arg(
          styleSheetColor(withOpacity(kAdHocBlue, 0.08)), styleSheetColor(kAdHocBlue),
          styleSheetColor(withOpacity(kAdHocBlue, 0.35)));
  int index = 0;
  for (const ServicePreset& preset : servicePresets()) {
    auto* chip = new QPushButton(preset.name, presetRow);
    chip->setObjectName(u"adHocPreset_"_s + QString::number(index++));
    chip->setCursor(Qt::PointingHandCursor);
    // The row scrolls: a chip keeps its whole name.
    const int width =
        QFontMetrics(interfaceFont(13, QFont::DemiBold)).horizontalAdvance(preset.name) + 32;
    chip->setStyleSheet(chipStyle + u"QPushButton { min-width: %1px; }"_s.arg(width));
    // `preset` is captured as a copy. The two fields are created further down, which is fine
    // because the slot reads the members only when a chip is clicked.
    connect(chip, &QPushButton::clicked, this, [this, preset] {
      service_->setText(preset.name);
      amount_->setText(preset.price);
    });
    presetLayout->addWidget(chip);
    chips_.push_back(chip);
  }
  // Takes up the spare width, so the chips stay together at the start of the row instead of
  // spreading out.
  presetLayout->addStretch(1);
  presetArea->setWidget(presetRow);
  column->addWidget(presetArea);

  patient_ = addCashField(column, u"adHocPatient"_s, t.patient.pick(arabic), u"person"_s,
                          theme.colors.subdued);
  service_ = addCashField(column, u"adHocService"_s, t.service.pick(arabic), u"medical_services"_s,
                          theme.colors.subdued);

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* amountColumn = new QVBoxLayout();
  // Both columns take over the card's spacing, so that labels and inputs line up across the row.
  amountColumn->setSpacing(column->spacing());
  amount_ = addCashField(amountColumn, u"adHocAmount"_s, t.amount.pick(arabic), u"payments"_s,
                         kAdHocGreen);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(cashAmountFont(18));
  // Stretch 3 here against 2 for the payment: of 500 px to share, the amount gets about 300 and
  // the payment 200.
  row->addLayout(amountColumn, 3);
  auto* paymentColumn = new QVBoxLayout();
  paymentColumn->setSpacing(column->spacing());
  auto* paymentLabel = new QLabel(t.payment.pick(arabic), this);
  applyTextStyle(paymentLabel, TextRole::labelLarge, ColorRole::subdued);
  paymentColumn->addWidget(paymentLabel);
  payment_ = new QComboBox(this);
  payment_->setObjectName(u"adHocPayment"_s);
  payment_->setAccessibleName(t.payment.pick(arabic));
  payment_->setMinimumHeight(42);
  // The second argument is the item's data, and that is what is sent as payment_method_code; the
  // label is only shown.
  payment_->addItem(u"نقد / Till (1010)"_s, u"1010"_s);
  payment_->addItem(u"بنك / Bank (1020)"_s, u"1020"_s);
  paymentColumn->addWidget(payment_);
  row->addLayout(paymentColumn, 2);
  column->addLayout(row);

  column->addSpacing(6);
  column->addWidget(makeActionButton(u"print"_s, t.collect.pick(arabic), kAdHocGreen));
  connect(actionButton(), &QPushButton::clicked, this, &AdHocChargeDialog::submitAdHocCharge);
}

// An index outside the presets throws std::out_of_range. A negative one does too, as the cast
// turns it into a huge number.
QPushButton* AdHocChargeDialog::presetChip(int index) const {
  return chips_.at(static_cast<std::size_t>(index));
}

void AdHocChargeDialog::submitAdHocCharge() {
  // A click while a charge runs is dropped, so one charge is not posted twice.
  if (isSubmitting() || !client_) return;
  const bool arabic = isArabic();
  const QString patient = patient_->text().trimmed();
  const QString service = service_->text().trimmed();
  // Text that gives no amount leaves this empty; it is refused below with the same message as a
  // blank field, as are 0 and negative amounts.
  const std::optional<double> amount = cashAmountFromText(amount_->text());
  if (patient.isEmpty() || service.isEmpty() || !amount || *amount <= 0) {
    showCashMessage(missingFieldsText().pick(arabic), false);
    return;
  }
  beginSubmission();
  Json body{{"patient_id", toStd(patient)},
            {"service_name", toStd(service)},
            {"amount", *amount},
            {"payment_method_code", toStd(payment_->currentData().toString())}};
  // The captures live in the closure and not in the coroutine frame, so the closure has to stay
  // alive until the coroutine ends. The shared client keeps the connection object alive even if
  // the dialog is closed meanwhile.
  launch([self = QPointer<AdHocChargeDialog>(this), client = client_, body = std::move(body),
          amount = *amount, service, arabic]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      const QString fallback = u"Charge failed."_s;
      const Json reply =
          co_await postCashDeskWrite(*client, cash_desk_paths::adHocCharge, body, fallback);
      // The charge is posted by now, so the shift and the ledger are loaded again, without waiting
      // for either. The notifiers are reached through the dialog, so both reloads are skipped if
      // it is gone; the receipt is printed all the same.
      if (self) {
        if (self->shifts_) fireAndForget(self->shifts_->loadActiveShift());
        if (self->ledger_) fireAndForget(self->ledger_->loadAll());
      }
      // The key is looked up only once the reply is known to be an object that contains it, since
      // operator[] on a const Json needs the key to exist. The pointer refers into `reply`, which
      // lives to the end of the try block.
      const Json* revenueId =
          reply.is_object() && reply.contains("revenue_id") && !reply["revenue_id"].is_null()
              ? &reply["revenue_id"]
              : nullptr;
      // Without a revenue_id, or with a null one, the milliseconds since the epoch stand in, so
      // the receipt still carries a number.
      const QString receipt =
          u"ADH-"_s + (revenueId ? textFormQ(*revenueId)
                                 : QString::number(QDateTime::currentMSecsSinceEpoch()));
      const QString title = u"Quenor - Ambulatory Care"_s;
      const QString today = todayOnThisMachine().toString(u"yyyy-MM-dd"_s);
      // The receipt carries this fixed name; what was typed as the patient goes only into the
      // request.
      const QString patientName = u"Walk-in Patient"_s;
      co_await ThermalPrinterService::instance().printReceipt(title, today, receipt, patientName,
                                                              amount);
    } catch (...) {
      failure = std::current_exception();
    }
    // Nothing below may touch `self` unless this returned true. It comes before the failure check,
    // so the submission is ended after a failure as well as after a success.
    if (!endSubmission(self)) co_return;
    if (failure) {
      // A failure leaves the dialog open with its fields as they were, so the charge can be
      // corrected and sent again.
      self->showCashMessage(adHocTexts().failed.pick(arabic) + netErrorMessage(failure, arabic),
                            false);
      co_return;
    }
    self->closeWithMessage(adHocCollectedText(textFormQ(Json(amount)), service, arabic), true);
  });
}

}  // namespace hc
