/*
 * Lists the medical procedures with their prices, searchable and filtered by category, and lets
 * users with an editing role change a price in a sheet. Typing, choosing a category, a language
 * change and changes of the notifier or the user all end in render(), which filters the notifier's
 * procedures afresh and hands the rows to the lazy list. An edit goes from a card through
 * openQuickEdit to the sheet, which checks the amount, closes and calls back into updateTariff.
 * The screen does not alter a row itself, so a new price appears when the notifier's state
 * changes.
 */
#include "features/practice/ui/procedures_tariff_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/typed_entry.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/auth/auth_notifier.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kTariffBlue{0x00, 0x88, 0xFE};
const QColor kTariffGreen{0x2E, 0x7D, 0x32};
const QColor kTariffGrey{0x75, 0x75, 0x75};
const QColor kTariffOrange{0xE6, 0x51, 0x00};

namespace tariff_text {
const Bilingual title{u"دليل وتسعير الإجراءات الطبية"_s, u"Procedures & Tariff Directory"_s};
const Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual hint{u"ابحث عن إجراء طبي بالاسم العربي أو الإنجليزي..."_s,
                     u"Search procedure by name..."_s};
const Bilingual count{u"عدد الإجراءات:"_s, u"Procedures:"_s};
const Bilingual quickEdit{u"صلاحية التعديل السريع مفعلة"_s, u"Quick Price Edit Enabled"_s};
const Bilingual none{u"لا توجد إجراءات مطابقة للبحث."_s, u"No procedures found matching search."_s};
const Bilingual editPrice{u"تعديل السعر"_s, u"Edit Price"_s};
const Bilingual sheetTitle{u"تعديل تعرفة الإجراء (Quick Price Update)"_s,
                           u"Quick Procedure Tariff Update"_s};
const Bilingual close{u"إغلاق"_s, u"Close"_s};
const Bilingual notePrefix{u"عزل متعدد المستأجرين: يتم حفظ وتطبيق هذا التعديل لـ ("_s,
                           u"Multi-Tenant Isolation: This tariff is saved specifically for ("_s};
const Bilingual noteSuffix{u") حصراً دون التأثير على بقية المنشآت."_s, u") via copy-on-write."_s};
const Bilingual price{u"السعر الجديد (ريال يمني)"_s, u"New Tariff (YER) *"_s};
const Bilingual chips{u"تعديل سريع بالنسبة أو القيمة:"_s, u"Quick Math Adjustment Chips:"_s};
const Bilingual reset{u"استعادة الأصلي"_s, u"Reset"_s};
const Bilingual reason{u"سبب التعديل أو المبرر (اختياري)"_s,
                       u"Adjustment Reason / Memo (Optional)"_s};
const Bilingual confirm{u"حفظ وتحديث التعرفة فوراً"_s, u"CONFIRM & UPDATE PRICE"_s};
const Bilingual updated{u"✅ تم تحديث تعرفة الإجراء وتثبيتها بنجاح!"_s,
                        u"✅ Tariff successfully updated!"_s};
const Bilingual failed{u"❌ تعذر تحديث السعر، تحقق من الصلاحيات."_s,
                       u"❌ Failed to update tariff."_s};
const Bilingual priceInvalid{u"أدخل التعرفة الجديدة مبلغاً صحيحاً (صفر أو أكثر)."_s,
                             u"Enter the new tariff as an amount of 0 or more."_s};
}  // namespace tariff_text

// A chip changes the price either by a percentage or by a fixed amount in whole YER. The other
// field is 0, which leaves its part of adjustedTariff without effect.
struct TariffChip {
  QString label;
  int percent;
  qint64 amount;
};

// The position counts: the sheet numbers its buttons 0 to 4 in this order and uses 5 for Reset.
// Adding a chip means changing the loop in the sheet's constructor and the range checks in
// applyChip too.
const std::array<TariffChip, 5>& tariffChips() {
  static const std::array<TariffChip, 5> chips{{{u"+10%"_s, 10, 0},
                                                {u"+20%"_s, 20, 0},
                                                {u"-10%"_s, -10, 0},
                                                {u"+1,000 YER"_s, 0, 1000},
                                                {u"+5,000 YER"_s, 0, 5000}}};
  return chips;
}

QString loweredOf(const Json& row, std::string_view key) {
  return textOr(row, key).toLower();
}

}  // namespace

// The role is trimmed and upper-cased first, so " doctor " passes as DOCTOR; an empty role fails.
// On this screen the answer controls the badge and the edit buttons.
bool canEditTariff(const QString& role) {
  static const QStringList editors{u"SUPERUSER"_s, u"HOSPITAL_ADMIN"_s, u"SURGEON"_s, u"DOCTOR"_s,
                                   u"DENTIST"_s,   u"ACCOUNTANT"_s,     u"CASHIER"_s};
  return editors.contains(role.trimmed().toUpper());
}

// "cost" wins whenever it is not null, even when it is 0; "price" is read only in its absence. The
// cards and the edit sheet both call this, so they start from the same figure.
Money procedureTariff(const Json& row) {
  const Json& cost = member(row, "cost");
  return Money::fromJsonOrZero(cost.is_null() ? member(row, "price") : cost);
}

// The codes are lower case because filterProcedures lower-cases a row's category before comparing.
// "all" is the value that switches the category filter off. Each label is Arabic, " / ", English,
// and categoryBadgeText cuts it at that separator, blanks included.
const std::vector<ProcedureCategory>& procedureCategories() {
  static const std::vector<ProcedureCategory> categories{
      {u"all"_s, u"الكل / All"_s},
      {u"surgery_major"_s, u"جراحة كبرى / Major Surgery"_s},
      {u"surgery_minor"_s, u"جراحة صغرى / Minor Surgery"_s},
      {u"injection"_s, u"حقن ومفاصل / Injections"_s},
      {u"casting"_s, u"تجبير وجبائر / Casting & Splints"_s},
      {u"reduction"_s, u"رد وتثبيت / Reduction"_s},
      {u"physiotherapy"_s, u"علاج طبيعي / Physiotherapy"_s},
      {u"diagnostic"_s, u"فحوصات ومناظير / Diagnostic"_s},
      {u"other"_s, u"أخرى / Other"_s}};
  return categories;
}

namespace {

// A card's category badge: in Arabic the Arabic half of its chip's label;
// otherwise, and for a code without a chip, the code with "_" as a blank,
// upper-cased ("surgery_major" -> SURGERY MAJOR).
QString categoryBadgeText(const QString& code) {
  if (isArabicUi()) {
    for (const ProcedureCategory& category : procedureCategories()) {
      if (category.code == code.toLower()) return category.label.section(u" / "_s, 0, 0);
    }
  }
  return QString(code).replace(u'_', u' ').toUpper();
}

}  // namespace

// Returns copies in the catalog's order. A row must pass both tests: its "name" or "name_ar"
// contains the trimmed, lower-cased query, and its category equals the wanted one. For example, "
// Cast" under "all" finds "Wrist casting". A blank query accepts any name; a row without a
// category passes only under "all".
std::vector<Json> filterProcedures(const std::vector<Json>& catalog, const QString& query,
                                   const QString& category) {
  const QString wanted = query.trimmed().toLower();
  std::vector<Json> rows;
  for (const Json& row : catalog) {
    const bool named = wanted.isEmpty() || loweredOf(row, "name").contains(wanted) ||
                       loweredOf(row, "name_ar").contains(wanted);
    const bool inCategory =
        category == u"all"_s || (has(row, "category") && loweredOf(row, "category") == category);
    if (named && inCategory) rows.push_back(row);
  }
  return rows;
}

// Fills the brackets of the sheet's note. Without a user or a clinic it names the general tariff;
// otherwise it gives the user's facility type, or the word for clinic when that is not set.
QString tariffFacilityLabel(const std::optional<UserProfile>& user) {
  if (!user || !user->clinicId) return u"التعرفة العامة"_s;
  return user->facilityType.value_or(u"العيادة"_s);
}

// Works in integers, so no floating-point error enters a price. Both terms are brought to the same
// fine scale: the base times (100 + percent), the amount times 100. For 12345 with +10% this
// stands for 13579.5, which rounds to 13580; with +1,000 YER the result is 13345. The result is a
// whole amount, and a negative one becomes 0.
Money adjustedTariff(Money base, int percent, qint64 amount) {
  const std::int64_t hundredths =
      base.scaledUnits() * (100 + percent) + amount * Money::kScale * 100;
  const std::int64_t unit = Money::kScale * 100;
  std::int64_t whole = hundredths / unit;
  // Division truncates towards zero and the remainder keeps the sign, so the remainder's size is
  // compared with half a unit. Halves go away from zero: 12345 less 10% is 11110.5 and becomes
  // 11111.
  const std::int64_t rest = hundredths % unit;
  if (2 * (rest < 0 ? -rest : rest) >= unit) whole += hundredths < 0 ? -1 : 1;
  return Money::whole(whole < 0 ? 0 : whole);
}

// --- the quick edit sheet ---------------------------------------------------------

QuickTariffEditSheet::QuickTariffEditSheet(const Json& row, QString facilityLabel, Confirm confirm,
                                           QWidget* parent)
    : QWidget(parent),
      procedureId_(readIntegerText(member(row, "id")).value_or(0)),
      start_(procedureTariff(row)),
      confirm_(std::move(confirm)) {
  setObjectName(u"quickTariffEditSheet"_s);
  setMinimumWidth(420);
  styleAsCard(this);
  // The sheet's texts are picked once, in the language that is current when it opens.
  const QString code = currentLanguageCode();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(12);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"price_change"_s, kTariffBlue, 30, devicePixelRatioF()));
  heading->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(tariff_text::sheetTitle.pick(code), this);
  title->setObjectName(u"tariffSheetTitle"_s);
  title->setWordWrap(true);
  applyTextStyle(title, TextRole::titleMedium);
  titles->addWidget(title);
  QString rowName = textOr(row, "name_ar");
  if (rowName.isEmpty()) rowName = textOr(row, "name");
  auto* name = new QLabel(rowName, this);
  name->setObjectName(u"tariffSheetProcedure"_s);
  applyTextStyle(name, TextRole::bodyMedium, ColorRole::subdued);
  titles->addWidget(name);
  heading->addLayout(titles, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"closeTariffSheet"_s);
  close->setAutoRaise(true);
  close->setIcon(materialIcon(u"close"_s, kTariffGrey));
  close->setToolTip(tariff_text::close.pick(code));
  close->setAccessibleName(tariff_text::close.pick(code));
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  heading->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(heading);

  auto* note = new QLabel(
      tariff_text::notePrefix.pick(code) + facilityLabel + tariff_text::noteSuffix.pick(code),
      this);
  note->setObjectName(u"tariffIsolationNote"_s);
  note->setWordWrap(true);
  note->setContentsMargins(10, 8, 10, 8);
  note->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 8px; }"_s.arg(
      styleSheetColor(kTariffOrange), styleSheetColor(QColor(0xFF, 0xF3, 0xE0))));
  column->addWidget(note);

  auto* priceCaption = new QLabel(tariff_text::price.pick(code), this);
  applyTextStyle(priceCaption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(priceCaption);
  auto* priceRow = new QHBoxLayout;
  // The field starts with the tariff without decimals. start_ is kept as the value for Reset and
  // as the base when a chip meets an unreadable entry.
  price_ = new QLineEdit(QString::fromStdString(start_.toFixed(0)), this);
  price_->setObjectName(u"tariffPriceField"_s);
  price_->setMinimumHeight(40);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  price_->setAccessibleName(priceCaption->text());
  priceRow->addWidget(price_, 1);
  auto* suffix = new QLabel(u"YER"_s, this);
  suffix->setFont(figuresFont());
  priceRow->addWidget(suffix);
  column->addLayout(priceRow);
  priceError_ = new QLabel(this);
  priceError_->setObjectName(u"tariffPriceError"_s);
  priceError_->setWordWrap(true);
  applyTextStyle(priceError_, TextRole::bodySmall, ColorRole::error);
  priceError_->hide();
  column->addWidget(priceError_);

  auto* chipsCaption = new QLabel(tariff_text::chips.pick(code), this);
  applyTextStyle(chipsCaption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(chipsCaption);
  auto* chipRow = new QHBoxLayout;
  chipRow->setSpacing(6);
  // Buttons 0 to 4 take their text from tariffChips(); button 5 is Reset. The index is captured by
  // value because i changes with the loop, and the property tells apart buttons that share one
  // object name.
  for (int i = 0; i < 6; ++i) {
    auto* chip = new QPushButton(
        i < 5 ? tariffChips()[static_cast<std::size_t>(i)].label : tariff_text::reset.pick(code),
        this);
    chip->setObjectName(u"tariffChip"_s);
    chip->setProperty("chipIndex", i);
    chip->setCursor(Qt::PointingHandCursor);
    styleAsOutlinedButton(chip);
    connect(chip, &QPushButton::clicked, this, [this, i] { applyChip(i); });
    chipRow->addWidget(chip);
  }
  chipRow->addStretch();
  column->addLayout(chipRow);

  auto* reasonCaption = new QLabel(tariff_text::reason.pick(code), this);
  applyTextStyle(reasonCaption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(reasonCaption);
  reason_ = new QLineEdit(this);
  reason_->setObjectName(u"tariffReasonField"_s);
  reason_->setMinimumHeight(40);
  reason_->setAccessibleName(reasonCaption->text());
  column->addWidget(reason_);

  auto* submit = new QPushButton(tariff_text::confirm.pick(code), this);
  submit->setObjectName(u"confirmTariffButton"_s);
  submit->setCursor(Qt::PointingHandCursor);
  submit->setMinimumHeight(46);
  submit->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; "
      "border-radius: 12px; font-weight: bold; }"_s.arg(styleSheetColor(kTariffBlue)));
  connect(submit, &QPushButton::clicked, this, [this] { submitQuickTariffEdit(); });
  // Enter in the price field takes the same path as the button, so both get the same check.
  connect(price_, &QLineEdit::returnPressed, this, [this] { submitQuickTariffEdit(); });
  column->addWidget(submit);
}

// Works on what the field holds now, so chips add up: 1000 becomes 1100 after +10% and 1210 after
// a second +10%. An unreadable entry counts as the starting tariff, and Reset ignores the field.
// Only the field changes; nothing is sent until the sheet is confirmed.
void QuickTariffEditSheet::applyChip(int index) {
  if (index < 0 || index > 5) return;
  Money result = start_;
  if (index < 5) {
    const TariffChip& chip = tariffChips()[static_cast<std::size_t>(index)];
    const Money base = readAmountEntry(price_->text()).value_or(start_);
    result = adjustedTariff(base, chip.percent, chip.amount);
  }
  price_->setText(QString::fromStdString(result.toFixed(0)));
}

// An unreadable or negative amount shows the error, puts the focus back in the field and returns
// false with the sheet still open; 0 is accepted. Returning true means that the entry was accepted
// and passed on, not that the change has been saved.
bool QuickTariffEditSheet::submitQuickTariffEdit() {
  const std::optional<Money> price = readAmountEntry(price_->text());
  const bool refused = !price || *price < Money();
  priceError_->setText(refused ? tariff_text::priceInvalid.pick(currentLanguageCode()) : QString());
  priceError_->setVisible(refused);
  if (refused) {
    price_->setFocus(Qt::OtherFocusReason);
    return false;
  }
  playHaptic(HapticKind::lightImpact);
  // What the callback needs is copied to locals before closeWith, so nothing after that call reads
  // the sheet's members.
  const Confirm confirm = confirm_;
  const qint64 id = procedureId_;
  const QString reason = reason_->text().trimmed();
  BottomSheet::closeWith(this);
  if (confirm) confirm(id, reason, *price);
  return true;
}

// --- the screen -------------------------------------------------------------------

ProceduresTariffScreen::ProceduresTariffScreen(Dependencies deps, QWidget* parent)
    : QWidget(parent), deps_(deps), notifier_(&deps.notifier) {
  setObjectName(u"proceduresTariffScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"tariffBar"_s);
  styleAsAppBar(bar);
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 0, 8, 0);
  title_ = new QLabel(bar);
  title_->setObjectName(u"tariffTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = new QToolButton(bar);
  refresh_->setObjectName(u"refreshButton"_s);
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIconSize(QSize(22, 22));
  refresh_->setIcon(materialIcon(u"refresh"_s, currentTheme().colors.onSurface));
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadMasterCatalogs());
  });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  auto* top = new QVBoxLayout;
  top->setContentsMargins(16, 12, 16, 8);
  top->setSpacing(10);
  search_ = new QLineEdit(this);
  search_->setObjectName(u"tariffSearch"_s);
  search_->setMinimumHeight(44);
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(u"search"_s, kTariffBlue), QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, [this] { render(); });
  top->addWidget(search_);

  auto* chipStrip = new QScrollArea(this);
  chipStrip->setObjectName(u"categoryStrip"_s);
  chipStrip->setFrameShape(QFrame::NoFrame);
  chipStrip->setWidgetResizable(true);
  chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipStrip->setFixedHeight(58);
  auto* chipHolder = new QWidget;
  auto* chipRow = new QHBoxLayout(chipHolder);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  chips_ = new QButtonGroup(this);
  chips_->setExclusive(true);
  for (const ProcedureCategory& category : procedureCategories()) {
    auto* chip = new QToolButton(chipHolder);
    chip->setText(category.label);
    chip->setObjectName(u"categoryChip"_s);
    chip->setProperty("code", category.code);
    // This must come before setChecked, which has no effect on a button that is not checkable. The
    // "code" property set above is how selectCategory finds the chip for a category.
    chip->setCheckable(true);
    chip->setChecked(category.code == category_);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    chip->setStyleSheet(
        u"QToolButton { color: %1; border: 1px solid %1; border-radius: 14px; "
        "padding: 6px 12px; background: transparent; }"
        " QToolButton:checked { background: %1; color: white; }"_s.arg(
            styleSheetColor(kTariffBlue)));
    // Chips keep their whole label; the strip scrolls instead.
    chip->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    chips_->addButton(chip);
    connect(chip, &QPushButton::clicked, this,
            [this, code = category.code] { selectCategory(code); });
    chipRow->addWidget(chip);
  }
  chipRow->addStretch();
  chipStrip->setWidget(chipHolder);
  top->addWidget(chipStrip);

  auto* countRow = new QHBoxLayout;
  count_ = new QLabel(this);
  count_->setObjectName(u"tariffCount"_s);
  applyTextStyle(count_, TextRole::labelLarge, ColorRole::subdued);
  countRow->addWidget(count_);
  badge_ = new QLabel(this);
  badge_->setObjectName(u"quickEditBadge"_s);
  badge_->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 8px; "
      "padding: 2px 8px; font-weight: bold; }"_s.arg(styleSheetColor(kTariffGreen),
                                                     styleSheetColor(QColor(0xE8, 0xF5, 0xE9))));
  countRow->addWidget(badge_);
  countRow->addStretch();
  top->addLayout(countRow);
  column->addLayout(top);

  // render() selects these pages by number, so their order must stay: 0 spinner, 1 empty text, 2
  // list.
  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  loading->setObjectName(u"tariffLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(kTariffBlue, 36, loading), 0, Qt::AlignCenter);
  pages_->addWidget(loading);
  auto* empty = new QWidget(pages_);
  empty->setObjectName(u"tariffEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch();
  auto* healing = new QLabel(empty);
  healing->setPixmap(materialIconPixmap(u"healing"_s, kTariffGrey, 64, devicePixelRatioF()));
  emptyColumn->addWidget(healing, 0, Qt::AlignCenter);
  emptyText_ = new QLabel(empty);
  emptyText_->setObjectName(u"tariffEmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  applyTextStyle(emptyText_, TextRole::bodyLarge, ColorRole::subdued);
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addStretch();
  pages_->addWidget(empty);
  // A row's key is its procedure's id in text form, which stays the same when a filter moves the
  // row to another position.
  cardRows_ = new RowListModel<CardRow>(
      [](const CardRow& row) { return textFormQ(member(row.procedure, "id")); }, this);
  cards_ = new LazyListView;
  cards_->setPadding({16, 4, 16, 16});
  cards_->setSpacing(10);
  cards_->setModel(
      cardRows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const CardRow& row = cardRows_->at(index);
        // The stamp mixes what a card's look depends on: the procedure, the language and the edit
        // right. Anything else a card comes to show must enter CardRow and this stamp as well, or
        // a changed card would carry an unchanged stamp.
        const std::size_t stamp =
            std::hash<Json>{}(row.procedure) ^ qHash(row.language) ^ (row.editable ? 0x5AULL : 0);
        static_cast<CardSlot*>(slot)->show(
            stamp, [this, &row] { return procedureCard(row.procedure, row.editable); });
      });
  pages_->addWidget(lazyListPage(cards_, u"tariffList"_s));
  column->addWidget(pages_, 1);

  connect(notifier_, &DoctorDashboardNotifier::stateChanged, this, [this] { render(); });
  // The user's role decides whether prices can be edited, so a change of user must redraw the
  // cards too.
  connect(&deps_.auth, &AuthNotifier::stateChanged, this, [this] { render(); });
  followLanguage(this, [this] { retranslate(); });
  // Loads the catalogs only when the notifier holds no procedures, so rows that are already there
  // are shown without a new request. The notifier is tested because this runs later than the
  // constructor.
  runAfterFirstFrame(this, [this] {
    if (notifier_ && notifier_->state().procedures.empty())
      fireAndForget(notifier_->loadMasterCatalogs());
  });
}

// A click has already checked its chip, so the loop matters when this is called with a code
// directly. The button group is exclusive: checking the new chip releases the old one.
void ProceduresTariffScreen::selectCategory(const QString& code) {
  category_ = code;
  for (QAbstractButton* chip : chips_->buttons())
    chip->setChecked(chip->property("code").toString() == code);
  render();
}

bool ProceduresTariffScreen::editable() const {
  const std::optional<UserProfile>& user = deps_.auth.state().user;
  return canEditTariff(user ? user->role : QString());
}

void ProceduresTariffScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(tariff_text::title.pick(code));
  refresh_->setToolTip(tariff_text::refresh.pick(code));
  refresh_->setAccessibleName(tariff_text::refresh.pick(code));
  search_->setPlaceholderText(tariff_text::hint.pick(code));
  badge_->setText(tariff_text::quickEdit.pick(code));
  emptyText_->setText(tariff_text::none.pick(code));
  render();
}

// Derives the count, badge, rows and page anew from the current state, so callers only have to
// call it after a change. The count reads shown / total, as in "Procedures: 12 / 340".
void ProceduresTariffScreen::render() {
  if (!notifier_) return;
  const DoctorDashboardState& state = notifier_->state();
  const QString code = currentLanguageCode();
  shown_ = filterProcedures(state.procedures, search_->text(), category_);
  const bool canEdit = editable();
  count_->setText(tariff_text::count.pick(code) + u' ' + QString::number(shown_.size()) + u" / "_s +
                  QString::number(state.procedures.size()));
  badge_->setVisible(canEdit);
  // The list gets no rows while a first load runs; a refresh with procedures present keeps them on
  // screen. Each row carries the edit right and the language, so a change of either makes it
  // differ from the row before.
  std::vector<CardRow> rows;
  if (!(state.isLoading && state.procedures.empty())) {
    rows.reserve(shown_.size());
    for (const Json& row : shown_) rows.push_back({row, canEdit, code});
  }
  // Cards whose procedure is unchanged stay as they are (and keep the focus).
  cardRows_->setRows(std::move(rows));
  if (state.isLoading && state.procedures.empty()) {
    pages_->setCurrentIndex(0);
    return;
  }
  // The empty page serves both a search without a match and a catalog that holds nothing after
  // loading.
  pages_->setCurrentIndex(shown_.empty() ? 1 : 2);
}

// Builds a card from the row and the edit right; the list's binder in the constructor calls it.
// The inner widgets are made without a parent and are adopted through the layouts of inner, which
// goes into the returned card.
QWidget* ProceduresTariffScreen::procedureCard(const Json& row, bool canEdit) {
  const QString code = currentLanguageCode();
  auto* inner = new QWidget;
  auto* line = new QHBoxLayout(inner);
  line->setContentsMargins(14, 12, 14, 12);
  line->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(materialIconPixmap(u"medical_services"_s, kTariffBlue, 28, devicePixelRatioF()));
  line->addWidget(icon, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  const QString name = textOr(row, "name", u"Procedure"_s);
  const QString arabicName = textOr(row, "name_ar");
  // In Arabic the Arabic name is the title and "name" the line below it. Without an Arabic name,
  // or in another language, only "name" is shown, with "Procedure" as the fallback.
  const bool arabicTitle = code == u"ar"_s && !arabicName.isEmpty();
  auto* title = new QLabel(arabicTitle ? arabicName : name);
  title->setObjectName(u"procedureTitle"_s);
  title->setWordWrap(true);
  applyTextStyle(title, TextRole::titleSmall);
  texts->addWidget(title);
  if (arabicTitle) {
    auto* second = new QLabel(name);
    second->setObjectName(u"procedureSubtitle"_s);
    applyTextStyle(second, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(second);
  }
  auto* badge = new QLabel(categoryBadgeText(textOr(row, "category", u"other"_s)));
  badge->setObjectName(u"procedureCategory"_s);
  badge->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 6px; "
      "padding: 1px 6px; font-size: 11px; font-weight: bold; }"_s.arg(
          styleSheetColor(kTariffBlue), styleSheetColor(QColor(0x00, 0x88, 0xFE, 28))));
  auto* badgeRow = new QHBoxLayout;
  badgeRow->addWidget(badge);
  badgeRow->addStretch();
  texts->addLayout(badgeRow);
  line->addLayout(texts, 1);

  auto* end = new QVBoxLayout;
  end->setSpacing(6);
  auto* price = new QLabel(QString::fromStdString(procedureTariff(row).toFixed(0)) + u" YER"_s);
  price->setObjectName(u"procedurePrice"_s);
  price->setFont(figuresFont(15, QFont::Bold));
  price->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(kTariffGreen)));
  price->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  end->addWidget(price, 0, Qt::AlignTrailing);
  if (canEdit) {
    auto* edit =
        new QPushButton(materialIcon(u"edit"_s, kTariffBlue), tariff_text::editPrice.pick(code));
    edit->setObjectName(u"editPriceButton"_s);
    edit->setCursor(Qt::PointingHandCursor);
    styleAsOutlinedButton(edit);
    // The row is captured by copy, so the button still has its procedure after render() has
    // replaced the model's rows.
    connect(edit, &QPushButton::clicked, this, [this, row] { openQuickEdit(row); });
    end->addWidget(edit, 0, Qt::AlignTrailing);
  }
  line->addLayout(end);

  auto* card = new AppCard(inner);
  card->setObjectName(u"procedureCard"_s);
  card->setMargin(QMargins(2, 2, 2, 2));
  return card;
}

// The callback holds a guarded pointer because the sheet calls it after closing, when the screen
// may be gone; the edit is then dropped.
QuickTariffEditSheet* ProceduresTariffScreen::openQuickEdit(const Json& row) {
  QPointer<ProceduresTariffScreen> self(this);
  auto* sheet = new QuickTariffEditSheet(row, tariffFacilityLabel(deps_.auth.state().user),
                                         [self](qint64 id, QString reason, Money price) {
                                           if (self)
                                             self->updateTariff(id, std::move(reason), price);
                                         });
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, sheet, options);
  return sheet;
}

void ProceduresTariffScreen::updateTariff(qint64 procedureId, QString reason, Money price) {
  if (!notifier_) return;
  QPointer<ProceduresTariffScreen> self(this);
  QPointer<DoctorDashboardNotifier> notifier = notifier_;
  // The coroutine keeps guarded pointers and copies instead of this, since the screen and the
  // notifier can both be destroyed while the request runs; each is tested again after co_await.
  // The captures live in the lambda object, which must outlast the coroutine, so launch is given
  // the lambda itself and not a started task.
  launch([self, notifier, procedureId, reason = std::move(reason), price]() -> QCoro::Task<> {
    bool updated = false;
    if (notifier) updated = co_await notifier->updateProcedureTariff(procedureId, reason, price);
    QString serversWord;
    if (notifier) {
      // This screen says how the change went; the notifier's text is done with.
      const DoctorDashboardState& state = notifier->state();
      // The server's text is copied out before the message is cleared below. The clearing comes
      // before the check of self, so the notifier's texts are removed even when the screen has
      // closed meanwhile.
      if (state.errorMessage && tariff_update_texts::isServersWord(*state.errorMessage))
        serversWord = *state.errorMessage;
      if (state.errorMessage) notifier->clearErrorMessage(*state.errorMessage);
      if (state.successMessage) notifier->clearSuccessMessage(*state.successMessage);
    }
    if (!self) co_return;
    const QString code = currentLanguageCode();
    if (updated) {
      showSuccessMessage(self, tariff_text::updated.pick(code));
    } else {
      // A refusal says why, in the server's words.
      const QString failed = tariff_text::failed.pick(code);
      showErrorMessage(self, serversWord.isEmpty() ? failed : failed + u' ' + serversWord);
    }
    // Emitted after the message is shown, for success and failure alike, but not when the screen
    // is gone.
    Q_EMIT self->tariffUpdateFinished(updated);
  });
}

}  // namespace hc
