/*
 * Builds the safe-drop form and hands its submission to submitSafeDrop(). The dialog passes that
 * task a set of callbacks for reading the fields, showing progress, closing the sheet and
 * reporting the outcome. The task can outlast the sheet, so the callbacks reach the dialog through
 * a guarded pointer. Separately, the shift notifier's state changes keep the till line up to date.
 */
#include "features/finance/ui/safe_drop_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/api_client.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/safe_drop_action.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kSafeDropBlue(0x00, 0x88, 0xFE);
const QColor kSafeDropNavy(0x0F, 0x17, 0x2A);

struct SafeDropTexts {
  Bilingual title{u"توريد نقدي للقاصة المركزية (Safe Drop)"_s, u"Till to Main Safe Transfer"_s};
  Bilingual till{u"نقدية الصندوق الحالية: "_s, u"Current Drawer Till: "_s};
  Bilingual amount{u"المبلغ المورد للقاصة (ريال) *"_s, u"Drop Amount (YER) *"_s};
  Bilingual witness{u"اسم أمين القاصة المستلم / الشاهد"_s, u"Vault Officer / Witness Name"_s};
  Bilingual execute{u"تأكيد التوريد وقفل السند بالدفتر"_s, u"EXECUTE SAFE DROP VOUCHER"_s};
};

const SafeDropTexts& safeDropTexts() {
  static const SafeDropTexts texts;
  return texts;
}

// The label texts end in a space, which separates them from the figure. "YER" is added in both
// languages.
QString safeDropTill(Money expected, bool arabic) {
  return safeDropTexts().till.pick(arabic) + QString::fromStdString(expected.toFixed(0)) +
         u" YER"_s;
}

}  // namespace

SafeDropDialog::SafeDropDialog(bool arabic, std::shared_ptr<ApiClient> client,
                               CashierShiftsNotifier* shifts, QWidget* parent)
    : CashDialog(arabic, parent), client_(std::move(client)), shifts_(shifts) {
  setObjectName(u"safeDropDialog"_s);
  const SafeDropTexts& t = safeDropTexts();
  const Money expected = shifts ? shifts->state().expectedCash : Money();
  QVBoxLayout* column = buildCard(
      {u"move_to_inbox"_s, kSafeDropBlue, t.title.pick(arabic), safeDropTill(expected, arabic)});
  // buildCard() has made the subtitle label by now, and it is found by its object name. The lookup
  // must come before the rename, and the users of till_ allow for it being null.
  till_ = findChild<QLabel*>(u"sheetCardSubtitle"_s);
  if (till_) till_->setObjectName(u"safeDropTill"_s);

  amount_ = addCashField(column, u"safeDropAmount"_s, t.amount.pick(arabic), u"payments"_s,
                         kSafeDropBlue);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(cashAmountFont(18));
  witness_ = addCashField(column, u"safeDropWitness"_s, t.witness.pick(arabic));
  // Prefilled but editable: left untouched, this is the witness name that fieldText hands over.
  witness_->setText(u"Main Vault Officer"_s);

  column->addSpacing(6);
  SheetActionButton* button = makeActionButton(u"lock"_s, t.execute.pick(arabic), kSafeDropNavy);
  button->setFixedHeight(52);
  column->addWidget(button);
  connect(button, &QPushButton::clicked, this, &SafeDropDialog::submitDrop);

  // The value set above is a snapshot; from here on showTill() replaces it at each state change.
  if (shifts) {
    connect(shifts, &CashierShiftsNotifier::stateChanged, this, &SafeDropDialog::showTill);
  }
}

QString SafeDropDialog::tillText() const {
  return till_ ? till_->text() : QString();
}

void SafeDropDialog::showTill(const CashierShiftState& state) {
  if (till_) till_->setText(safeDropTill(state.expectedCash, isArabic()));
}

void SafeDropDialog::submitDrop() {
  // Ignores a press while a drop is running, so one drop is not sent twice. Without a client the
  // press has no effect.
  if (isSubmitting() || !client_) return;
  const QPointer<SafeDropDialog> self(this);
  // Messages go to the window that holds the sheet, so a drop's outcome stays
  // once the sheet is gone.
  const QPointer<QWidget> window = this->window();
  SafeDropSheet sheet;
  sheet.dialog = this;
  // Reads the fields when asked, not at the press. Any field other than the amount is answered
  // with the witness, so a new SafeDropField needs its own branch here.
  sheet.fieldText = [self](SafeDropField field) {
    if (!self) return QString();
    return field == SafeDropField::amount ? self->amount_->text() : self->witness_->text();
  };
  // beginSubmission() is a member call and needs a living dialog, while endSubmission() is given
  // the guarded pointer as it stands, null included.
  sheet.setBusy = [self](bool busy) {
    if (busy) {
      if (self) self->beginSubmission();
    } else {
      endSubmission(self);
    }
  };
  sheet.stillShown = [self] { return self && self->stillShown(); };
  sheet.closeSheet = [self] {
    if (self) BottomSheet::closeWith(self);
  };
  // Tries the sheet while it is still shown, then the window noted at the press; with both gone
  // the message is dropped. The window is noted early because a destroyed sheet can no longer be
  // asked for it.
  sheet.showMessage = [self, window](const QString& text, bool success) {
    const AppMessage message{text, success ? successColour() : errorColour(), kMessageDuration};
    if (self && self->stillShown()) {
      showMessage(self, message);
    } else if (window) {
      showMessage(window, message);
    }
  };
  // client_ is copied, not moved, so the dialog can submit again after a refusal.
  fireAndForget(submitSafeDrop(client_, shifts_, std::move(sheet), isArabic()));
}

}  // namespace hc
