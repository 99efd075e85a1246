/*
 * Converts a typed amount between currencies as the user types. The state is the amount field's
 * text plus source_ and target_; a change to any of them ends in refresh(), which computes the
 * result anew, so no converted figure is stored. The list can change only source_, while
 * swapCurrencies() exchanges the two codes and then brings the list into line through
 * showSource(). The constructor builds all widgets first and calls showSource() and refresh()
 * last, as they need them.
 */
#include "features/finance/ui/fx_converter_dialog.h"

#include "core/bilingual.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/fx_conversion.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kConverterGreen(0x16, 0xC6, 0x0C);
const QColor kConverterBlue(0x00, 0x88, 0xFE);
const QColor kConverterNavy(0x07, 0x1B, 0x36);

struct FxConverterTexts {
  Bilingual title{u"محول أسعار الصرف الحية (Live FX Spot)"_s, u"Real-Time FX Spot Converter"_s};
  Bilingual amount{u"المبلغ"_s, u"Amount"_s};
  Bilingual from{u"من"_s, u"From"_s};
  Bilingual swap{u"تبديل العملتين"_s, u"Swap currencies"_s};
  Bilingual converted{u"المبلغ المحول المعادل:"_s, u"Converted Equivalent:"_s};
  Bilingual rates{u"أسعار الصرف: "_s, u"Spot Rates: "_s};
};

// Built on first use and shared by every dialog afterwards.
const FxConverterTexts& fxConverterTexts() {
  static const FxConverterTexts texts;
  return texts;
}

struct FxCurrencyItem {
  QString code;
  QString label;
};

// The code is what source_ and target_ hold and the conversion receives; the label is only shown.
// Both starting codes, USD and YER, must stay in this table, or showSource() finds no entry for
// them and leaves the list without a selection.
const FxCurrencyItem kFxCurrencies[] = {
    {u"USD"_s, u"USD $"_s}, {u"SAR"_s, u"SAR ر.س"_s}, {u"YER"_s, u"YER ﷼"_s}};

QLabel* fxCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

}  // namespace

FxConverterDialog::FxConverterDialog(bool arabic, QWidget* parent) : CashDialog(arabic, parent) {
  setObjectName(u"fxConverterDialog"_s);
  const FxConverterTexts& t = fxConverterTexts();
  QVBoxLayout* column =
      buildCard({u"currency_exchange"_s, kConverterGreen, t.title.pick(arabic), {}});

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* amountColumn = new QVBoxLayout();
  amountColumn->setSpacing(4);
  amountColumn->addWidget(fxCaption(t.amount.pick(arabic), this));
  amount_ = new QLineEdit(u"100"_s, this);
  amount_->setObjectName(u"fxAmount"_s);
  amount_->setAccessibleName(t.amount.pick(arabic));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setMinimumHeight(44);
  QFont mono = figuresFont(16, QFont::Bold);
  mono.setStyleHint(QFont::Monospace);
  amount_->setFont(mono);
  // Connected after the field got its 100: refresh() writes to result_ and rates_, which do not
  // exist yet at this point.
  connect(amount_, &QLineEdit::textChanged, this, [this] { refresh(); });
  amountColumn->addWidget(amount_);
  row->addLayout(amountColumn, 3);
  auto* fromColumn = new QVBoxLayout();
  fromColumn->setSpacing(4);
  fromColumn->addWidget(fxCaption(t.from.pick(arabic), this));
  from_ = new QComboBox(this);
  from_->setObjectName(u"fxFrom"_s);
  from_->setAccessibleName(t.from.pick(arabic));
  from_->setMinimumHeight(44);
  for (const FxCurrencyItem& item : kFxCurrencies) from_->addItem(item.label, item.code);
  // Connected after the items are in, since adding the first one already selects it. An index of
  // -1 means no selection and keeps the last source.
  connect(from_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    source_ = from_->itemData(index).toString();
    refresh();
  });
  fromColumn->addWidget(from_);
  row->addLayout(fromColumn, 2);
  column->addLayout(row);

  swap_ = new QToolButton(this);
  swap_->setObjectName(u"fxSwap"_s);
  swap_->setIcon(materialIcon(u"swap_vert", kConverterBlue));
  swap_->setIconSize(QSize(30, 30));
  swap_->setAutoRaise(true);
  swap_->setCursor(Qt::PointingHandCursor);
  swap_->setToolTip(t.swap.pick(arabic));
  swap_->setAccessibleName(t.swap.pick(arabic));
  connect(swap_, &QToolButton::clicked, this, &FxConverterDialog::swapCurrencies);
  column->addWidget(swap_, 0, Qt::AlignHCenter);

  auto* card = new QFrame(this);
  card->setObjectName(u"fxResultCard"_s);
  // The name in the selector keeps the gradient off the labels inside, which are QFrames as well
  // and would match a plain QFrame rule.
  card->setStyleSheet(
      u"QFrame#fxResultCard { border-radius: 18px; background: qlineargradient(x1: 0, y1: 0,"
      u" x2: 1, y2: 1, stop: 0 %1, stop: 1 %2); }"_s.arg(styleSheetColor(kConverterNavy),
                                                         styleSheetColor(kConverterBlue)));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(20, 18, 20, 18);
  cardColumn->setSpacing(8);
  auto* caption = new QLabel(t.converted.pick(arabic), card);
  caption->setObjectName(u"fxResultCaption"_s);
  caption->setFont(interfaceFont(13));
  setTextColor(caption, withOpacity(Qt::white, 0.7));
  cardColumn->addWidget(caption);
  result_ = new QLabel(card);
  result_->setObjectName(u"fxResult"_s);
  QFont resultFont = figuresFont(24, QFont::Black);
  resultFont.setStyleHint(QFont::Monospace);
  result_->setFont(resultFont);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextColor(result_, kConverterGreen);
  cardColumn->addWidget(result_);
  rates_ = new QLabel(card);
  rates_->setObjectName(u"fxRates"_s);
  QFont ratesFont = figuresFont(11);
  ratesFont.setStyleHint(QFont::Monospace);
  rates_->setFont(ratesFont);
  rates_->setWordWrap(true);
  setTextColor(rates_, withOpacity(Qt::white, 0.54));
  cardColumn->addWidget(rates_);
  column->addWidget(card);

  showSource();
  refresh();
}

// Computed from the field on each call, not read from result_, so it carries none of the direction
// marks that refresh() adds for Arabic.
QString FxConverterDialog::resultText() const {
  const double converted =
      convertAtSpotRates(converterAmountFromText(amount_->text()), source_, target_);
  return formatFixedQ(converted, 2) + u' ' + target_;
}

QString FxConverterDialog::ratesText() const {
  return rates_->text();
}

// From the opening state, USD to YER, a swap gives YER to USD; picking SAR in the list then gives
// SAR to USD. The amount stays as typed.
void FxConverterDialog::swapCurrencies() {
  std::swap(source_, target_);
  showSource();
  refresh();
}

void FxConverterDialog::showSource() {
  // Selecting an entry would run the list's handler and with it an extra refresh(); the callers
  // refresh once themselves.
  const QSignalBlocker blocker(from_);
  from_->setCurrentIndex(from_->findData(source_));
}

void FxConverterDialog::refresh() {
  // The figures read left to right inside an Arabic line too.
  const auto isolated = [this](const QString& text) {
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so number and code keep their
    // order and do not disturb the Arabic text around them.
    return isArabic() ? u"\u2066"_s + text + u"\u2069"_s : text;
  };
  result_->setText(isolated(resultText()));
  rates_->setText(fxConverterTexts().rates.pick(isArabic()) +
                  isolated(u"1 USD = "_s + formatFixedQ(kUsdSpotRate, 0) + u" YER | 1 SAR = "_s +
                           formatFixedQ(kSarSpotRate, 0) + u" YER"_s));
}

}  // namespace hc
