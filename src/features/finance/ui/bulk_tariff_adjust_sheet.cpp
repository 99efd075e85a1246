/*
 * Builds a card with two combo boxes, a line edit and a button, and turns what they hold into one
 * BulkAdjustmentForm. The constructor takes its starting choices from a default-constructed form,
 * so they are set by that type and not here. The button and the Return key in the value field both
 * lead to execute(), which copies the fields and then starts a coroutine holding guarded pointers.
 * That coroutine passes submitBulkAdjustment a callback, and the callback is where this code
 * closes the sheet.
 */
#include "features/finance/ui/bulk_tariff_adjust_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/chargemaster_actions.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct BulkAdjustTexts {
  Bilingual title{u"تعديل أسعار الكتالوج الجماعي (Bulk Adjust)"_s,
                  u"Bulk Tariff Mathematical Adjustment"_s};
  Bilingual execute{u"تطبيق التعديل على الكتالوج"_s, u"EXECUTE BULK TARIFF UPDATE"_s};
};

// Built on the first call and shared by later ones, so the strings are not constructed at program
// start.
const BulkAdjustTexts& bulkAdjustTexts() {
  static const BulkAdjustTexts texts;
  return texts;
}

const QColor kBulkAdjustBlue(0x00, 0x88, 0xFE);

QLabel* bulkAdjustLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

}  // namespace

BulkTariffAdjustSheet::BulkTariffAdjustSheet(ChargemasterNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"bulkTariffAdjustSheet"_s);
  const BulkAdjustTexts& t = bulkAdjustTexts();
  const bool arabic = isArabic();
  QVBoxLayout* column = buildCard({u"tune"_s, kBulkAdjustBlue, t.title.pick(arabic), {}});

  // The field and option labels read the same in both languages.
  const BulkAdjustmentForm defaults;
  auto* fields = new QGridLayout();
  fields->setHorizontalSpacing(12);
  fields->setVerticalSpacing(6);
  mode_ = new QComboBox(this);
  mode_->setObjectName(u"bulkAdjustMode"_s);
  mode_->setMinimumHeight(44);
  mode_->setAccessibleName(u"Adjustment Mode"_s);
  mode_->addItem(u"Percentage (% Add/Deduct)"_s, bulk_adjustment::percentage);
  mode_->addItem(u"Flat Numerical Shift (YER)"_s, bulk_adjustment::flat);
  // Looks the default up by the key stored with each item, not by its label or position, so items
  // can be reworded or reordered freely. A key that no item carries would give -1 and leave the
  // box with nothing selected.
  mode_->setCurrentIndex(mode_->findData(defaults.mode));
  value_ = new QLineEdit(defaults.valueText, this);
  value_->setObjectName(u"bulkAdjustValue"_s);
  value_->setMinimumHeight(44);
  value_->setAccessibleName(u"Shift Value (e.g. 10 or -5)"_s);
  // A hint for on-screen keyboards only: other text can still be typed or pasted, so the form may
  // carry something that is not a number.
  value_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  fields->addWidget(bulkAdjustLabel(u"Adjustment Mode"_s, this), 0, 0);
  fields->addWidget(bulkAdjustLabel(u"Shift Value (e.g. 10 or -5)"_s, this), 0, 1);
  fields->addWidget(mode_, 1, 0);
  fields->addWidget(value_, 1, 1);
  fields->setColumnStretch(0, 3);
  fields->setColumnStretch(1, 2);
  column->addLayout(fields);
  column->addSpacing(6);

  rounding_ = new QComboBox(this);
  rounding_->setObjectName(u"bulkAdjustRounding"_s);
  rounding_->setMinimumHeight(44);
  rounding_->setAccessibleName(u"Rounding Invariance Rule"_s);
  rounding_->addItem(u"Round to Nearest 100 YER"_s, bulk_adjustment::nearest100);
  rounding_->addItem(u"Round to Nearest 50 YER"_s, bulk_adjustment::nearest50);
  rounding_->addItem(u"Exact Decimal Value (0.00)"_s, bulk_adjustment::exact);
  rounding_->setCurrentIndex(rounding_->findData(defaults.roundingRule));
  column->addWidget(bulkAdjustLabel(u"Rounding Invariance Rule"_s, this));
  column->addWidget(rounding_);
  column->addSpacing(12);

  execute_ =
      new SheetActionButton(u"bolt"_s, t.execute.pick(arabic), kBulkAdjustBlue, Qt::white, this);
  execute_->setObjectName(u"bulkAdjustExecute"_s);
  connect(execute_, &QPushButton::clicked, this, &BulkTariffAdjustSheet::execute);
  column->addWidget(execute_);
  connect(value_, &QLineEdit::returnPressed, this, &BulkTariffAdjustSheet::execute);
}

void BulkTariffAdjustSheet::execute() {
  // The notifier can be destroyed while the sheet is open, and a second click or Return can arrive
  // while the sheet is already closing; both end here.
  if (!notifier_ || !stillShown()) return;
  // Takes the stored keys and not the labels. The coroutine gets its own copy, so edits made
  // during the wait do not change what was submitted.
  BulkAdjustmentForm form{.mode = mode_->currentData().toString(),
                          .roundingRule = rounding_->currentData().toString(),
                          .valueText = value_->text()};
  QPointer<BulkTariffAdjustSheet> self(this);
  QPointer<ChargemasterNotifier> notifier = notifier_;
  launch([self, notifier, form]() -> QCoro::Task<> {
    // Tested again because the coroutine relies on its own guarded copy and not on the check made
    // in execute().
    if (!notifier) co_return;
    // Built before the await: GCC 12 destroys a temporary argument of an
    // awaited call twice.
    std::function<void()> close = [self] {
      // The sheet may be gone by the time the callback runs, so it is tested at that moment and
      // not when the callback is built.
      if (self) BottomSheet::closeWith(self, true);
    };
    co_await submitBulkAdjustment(*notifier, form, std::move(close));
  });
}

BottomSheet* openBulkTariffAdjustSheet(QWidget* screen, ChargemasterNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  return BottomSheet::open(screen, new BulkTariffAdjustSheet(notifier), options);
}

}  // namespace hc
