/*
 * Takes a discount for one visit as a sum or as a share of the fee, and posts it as a sum in
 * either case. The mode buttons only change the caption and how authorizeDiscount() reads the
 * number. That method checks the visit and the amount, marks the sheet as submitting and launches
 * a coroutine, which sends the request, runs the reload callback on success, ends the submission
 * and then closes the sheet or shows the error. The coroutine works on its own copies and reaches
 * the sheet through a QPointer, because the sheet may be gone before the reply.
 */
#include "features/finance/ui/clinical_discount_dialog.h"

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/number_format.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kDiscountPurple(0x9C, 0x27, 0xB0);
const QColor kDiscountButton(0x7B, 0x1F, 0xA2);

struct DiscountTexts {
  Bilingual title{u"اعتماد خصم طبي / استثنائي"_s, u"Authorize Clinical Discount"_s};
  Bilingual amountYer{u"قيمة الخصم (ريال) *"_s, u"Discount (YER) *"_s};
  Bilingual amountPercent{u"نسبة الخصم %"_s, u"Discount %"_s};
  Bilingual justification{u"المبرر الطبي للخصم"_s, u"Discount Justification"_s};
  Bilingual authorize{u"اعتماد الخصم وتحديث الفاتورة"_s, u"AUTHORIZE DISCOUNT"_s};
  Bilingual failed{u"فشل الاعتماد: "_s, u"Failed: "_s};
};

const DiscountTexts& discountTexts() {
  static const DiscountTexts texts;
  return texts;
}

// Takes the sum that was posted, not the number typed: 10 % of a fee of 5000 reads as 500. The
// figure is shown without decimals, while the request carries the unrounded value.
QString discountAuthorizedText(double discount, bool arabic) {
  const QString figure = formatFixedQ(discount, 0);
  return arabic ? u"✅ تم اعتماد خصم بقيمة "_s + figure + u" ريال!"_s
                : u"✅ Discount of "_s + figure + u" YER authorized!"_s;
}

QString discountSegmentStyle() {
  const Theme& theme = currentTheme();
  return u"QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 14px;"
         u" font-weight: 700; min-height: 30px; }"
         u"QPushButton:checked { background: %4; color: white; border-color: %4; }"_s.arg(
             styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.onSurface),
             styleSheetColor(theme.colors.outline), styleSheetColor(kDiscountPurple));
}

}  // namespace

// Kept in a static apart from the sheet's other texts, so it can be had without an open dialog.
const Bilingual& ClinicalDiscountDialog::invalidAmountText() {
  static const Bilingual text{u"يرجى إدخال قيمة خصم صحيحة."_s,
                              u"Please enter a valid discount amount."_s};
  return text;
}

const Bilingual& ClinicalDiscountDialog::noVisitText() {
  static const Bilingual text{u"لا توجد زيارة مفتوحة للخصم: افتح ملف الزيارة أولاً."_s,
                              u"No open visit to discount: open the visit's workspace first."_s};
  return text;
}

// The language, visit and fee are fixed for the life of the sheet. `client` may be null, in which
// case authorizeDiscount does nothing, and `reload` may be empty.
ClinicalDiscountDialog::ClinicalDiscountDialog(qint64 visitId, const QString& patientName,
                                               double baseFee, bool arabic,
                                               std::shared_ptr<ApiClient> client,
                                               std::function<void()> reload, QWidget* parent)
    : CashDialog(arabic, parent),
      visitId_(visitId),
      baseFee_(baseFee),
      client_(std::move(client)),
      reload_(std::move(reload)) {
  setObjectName(u"clinicalDiscountDialog"_s);
  const DiscountTexts& t = discountTexts();
  const QString subtitle =
      u"Patient: "_s + patientName + u" • Fee: "_s + formatFixedQ(baseFee, 0) + u" YER"_s;
  QVBoxLayout* column = buildCard({u"percent"_s, kDiscountPurple, t.title.pick(arabic), subtitle});

  // The amount (three fifths) beside the YER / % selector (two fifths).
  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* amountColumn = new QVBoxLayout();
  amountColumn->setSpacing(column->spacing());
  amount_ = addCashField(amountColumn, u"discountAmount"_s, t.amountYer.pick(arabic), u"payments"_s,
                         kDiscountPurple);
  // The caption is the first item addCashField put into this column, so nothing may be added to
  // amountColumn before that call. The cast gives null if the item is not a QLabel, which is why
  // the uses of amountLabel_ test it.
  amountLabel_ = qobject_cast<QLabel*>(amountColumn->itemAt(0)->widget());
  // A hint for on-screen keyboards only; other text can still be typed or pasted, and
  // authorizeDiscount checks it.
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(cashAmountFont(18));
  row->addLayout(amountColumn, 3);

  auto* modeColumn = new QVBoxLayout();
  modeColumn->addStretch(1);
  auto* modes = new QHBoxLayout();
  modes->setSpacing(0);
  auto* group = new QButtonGroup(this);
  // Exclusive, so one of the two modes is checked at any time and isPercent() needs to look at
  // only one button.
  group->setExclusive(true);
  const auto segment = [&](const QString& name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(discountSegmentStyle());
    group->addButton(button);
    modes->addWidget(button, 1);
    return button;
  };
  amountMode_ = segment(u"discountModeYer"_s, u"YER"_s);
  percentMode_ = segment(u"discountModePercent"_s, u"%"_s);
  amountMode_->setChecked(true);
  // One connection is enough: in an exclusive group each switch toggles this button as well, on or
  // off. It is made after setChecked(true), so the first check does not call showMode; the caption
  // was already given to addCashField.
  connect(amountMode_, &QPushButton::toggled, this, &ClinicalDiscountDialog::showMode);
  modeColumn->addLayout(modes);
  row->addLayout(modeColumn, 2);
  column->addLayout(row);

  auto* justificationLabel = new QLabel(t.justification.pick(arabic), this);
  applyTextStyle(justificationLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(justificationLabel);
  // The field starts with this English reason in both languages, and it is sent as it stands if
  // the user leaves it alone.
  justification_ = new QPlainTextEdit(u"Clinical Courtesy / Humanitarian Discount"_s, this);
  justification_->setObjectName(u"discountJustification"_s);
  justification_->setAccessibleName(t.justification.pick(arabic));
  // Tab moves on to the button instead of putting a tab into the text.
  justification_->setTabChangesFocus(true);
  justification_->setFixedHeight(QFontMetrics(justification_->font()).lineSpacing() * 2 + 20);
  column->addWidget(justification_);

  column->addSpacing(6);
  SheetActionButton* button =
      makeActionButton(u"verified"_s, t.authorize.pick(arabic), kDiscountButton);
  button->setFixedHeight(52);
  column->addWidget(button);
  connect(button, &QPushButton::clicked, this, &ClinicalDiscountDialog::authorizeDiscount);
}

bool ClinicalDiscountDialog::isPercent() const {
  return percentMode_->isChecked();
}

QString ClinicalDiscountDialog::amountCaption() const {
  return amountLabel_ ? amountLabel_->text() : QString();
}

// Only the caption and the accessible name change. The typed number stays, so a 10 entered as YER
// counts as 10 % after a switch.
void ClinicalDiscountDialog::showMode() {
  const DiscountTexts& t = discountTexts();
  const QString caption = (isPercent() ? t.amountPercent : t.amountYer).pick(isArabic());
  if (amountLabel_) amountLabel_->setText(caption);
  amount_->setAccessibleName(caption);
}

// Each refusal returns before beginSubmission(), so the sheet stays open and ready for another
// try.
void ClinicalDiscountDialog::authorizeDiscount() {
  // A second press while a request runs is dropped here, so one sheet does not post the same
  // discount twice at once.
  if (isSubmitting() || !client_) return;
  const bool arabic = isArabic();
  // Tested before the amount, so without a visit this message is shown whatever was typed.
  if (visitId_ < 1) {
    showCashMessage(noVisitText().pick(arabic), false);
    return;
  }
  const std::optional<double> value = cashAmountFromText(amount_->text());
  // The empty optional is tested first, which makes the dereference valid. Zero and negative
  // amounts are refused along with unreadable text.
  if (!value || *value <= 0) {
    showCashMessage(invalidAmountText().pick(arabic), false);
    return;
  }
  // With a fee of 3000, an entry of 10 gives 10 / 100 × 3000 = 300 in percent mode and plain 10 in
  // YER mode. The server is sent only the result, not the mode.
  const double discount = isPercent() ? *value / 100.0 * baseFee_ : *value;
  beginSubmission();
  Json body{{"appointment_id", visitId_},
            {"discount_amount", discount},
            {"reason", toStd(justification_->toPlainText().trimmed())}};
  // The shared pointer keeps the client alive during the request even if the sheet is deleted.
  // `discount` and `arabic` are copied because the members may no longer be there when the reply
  // comes.
  launch([self = QPointer<ClinicalDiscountDialog>(this), client = client_, body = std::move(body),
          reload = reload_, discount, arabic]() -> QCoro::Task<> {
    // The exception is stored instead of handled in the catch block, so success and failure both
    // pass through endSubmission below.
    std::exception_ptr failure;
    try {
      const QString path = u"finance/authorize-discount/"_s;
      const QString fallback = u"Discount failed."_s;
      co_await postCashDeskWrite(*client, path, body, fallback);
    } catch (...) {
      failure = std::current_exception();
    }
    // The visit's bill changed on the server, whatever became of the sheet.
    if (!failure && reload) reload();
    // `self` may be null by now. A false return stops here, before the lines below use it; the
    // reload above has already run, as it does not need the sheet.
    if (!endSubmission(self)) co_return;
    if (failure) {
      // The sheet stays open with its entries, so the user can read the reason and press again.
      self->showCashMessage(cashFailureText(discountTexts().failed.pick(arabic), failure, arabic),
                            false);
      co_return;
    }
    self->closeWithMessage(discountAuthorizedText(discount, arabic), true);
  });
}

}  // namespace hc
