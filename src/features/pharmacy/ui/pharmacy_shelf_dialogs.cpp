/*
 * Builds the shelf's small dialogs and the add-drug sheet, and starts the write each one stands
 * for. Three dialogs share the same scaffold: shelfDialogColumn lays out the heading, the dialog
 * adds its fields, and shelfDialogActions puts the buttons below them. Their action reads the
 * fields, copies the values into a coroutine and lets the dialog go without waiting. AddDrugSheet
 * instead stays open, busy, until the notifier has answered. The notifier is held through a
 * QPointer and tested before use, since a dialog does not own it.
 */
#include "features/pharmacy/ui/pharmacy_shelf_dialogs.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/ui_language.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/pharmacy/ui/pharmacy_ui_texts.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace ui = pharmacy_ui_texts;

// Fills the action buttons and the add-drug sheet's icon, while the green is kept for the message
// after a catalogue drug was added. Both are fixed colours, unlike the card and heading, which
// take theirs from the current theme.
const QColor kShelfBlue(0x00, 0x88, 0xFE);
const QColor kShelfGreen(0x16, 0xC6, 0x0C);

// The rounded card of a small dialog (radius 20) in the theme's surface.
void paintShelfDialogCard(QWidget* widget) {
  // The widget paints its own background as an antialiased path. The half-pixel inset keeps the
  // smoothed edge inside the widget: at a width of 360 the card runs from 0.5 to 359.5.
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  painter.fillPath(path, currentTheme().colors.surface);
}

// Starts a dialog: names it, sets its direction from the interface language and returns the column
// that the caller goes on filling from top to bottom. The heading's object name is derived, so
// "stockLevelsDialog" gives "stockLevelsDialogTitle". Language and theme are read once here; a
// dialog already open does not follow a later change.
QVBoxLayout* shelfDialogColumn(QWidget* dialog, const QString& objectName, const Bilingual& title) {
  dialog->setObjectName(objectName);
  dialog->setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
  dialog->setMinimumWidth(360);
  dialog->setMaximumWidth(480);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 22, 24, 18);
  // Spacing is zero because each gap is added by hand with addSpacing; a layout spacing would come
  // on top of those.
  column->setSpacing(0);
  auto* heading = new QLabel(inUiLanguage(title), dialog);
  heading->setObjectName(objectName + u"Title"_s);
  heading->setWordWrap(true);
  heading->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(heading, currentTheme().colors.onSurface);
  column->addWidget(heading);
  column->addSpacing(16);
  return column;
}

// Adds a caption and a line edit below it to the column and returns the edit, which `parent` owns.
// The caption is a separate label, so the edit gets the same words as its accessible name. No
// validation happens here: the text is read when the action runs.
QLineEdit* shelfField(QWidget* parent, QVBoxLayout* column, const QString& objectName,
                      const Bilingual& label, const QString& text) {
  auto* caption = new QLabel(inUiLanguage(label), parent);
  caption->setObjectName(objectName + u"Label"_s);
  applyTextStyle(caption, TextRole::labelLarge);
  column->addWidget(caption);
  column->addSpacing(6);
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setAccessibleName(inUiLanguage(label));
  field->setMinimumHeight(42);
  column->addWidget(field);
  return field;
}

// "Cancel" and the filled action at the end of a dialog; the action runs
// `act` and the dialog closes.
void shelfDialogActions(QWidget* dialog, QVBoxLayout* column, const QString& actionName,
                        const Bilingual& action, std::function<void()> act) {
  column->addSpacing(20);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addStretch(1);
  auto* cancel = new QPushButton(inUiLanguage(ui::cancel), dialog);
  cancel->setObjectName(u"shelfDialogCancel"_s);
  // An auto-default button can be pressed by Enter from a field of a surrounding QDialog. With it
  // off on both buttons, Enter alone neither cancels nor writes.
  cancel->setAutoDefault(false);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setFlat(true);
  QObject::connect(cancel, &QPushButton::clicked, dialog,
                   [dialog] { CentredDialog::dismissOf(dialog); });
  row->addWidget(cancel);
  auto* run = new QPushButton(inUiLanguage(action), dialog);
  run->setObjectName(actionName);
  run->setAutoDefault(false);
  run->setCursor(Qt::PointingHandCursor);
  run->setFont(interfaceFont(14, QFont::Bold));
  run->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 10px; padding: 8px 18px; }"_s.arg(kShelfBlue.name()));
  // `act` goes first because it reads the dialog's fields, which must still exist. It has no way
  // to report a refusal, so the dialog closes even when nothing was started. With the dialog as
  // the connection's context, the handler cannot run after the dialog is destroyed, which is what
  // lets callers capture `this`.
  QObject::connect(run, &QPushButton::clicked, dialog, [dialog, act = std::move(act)] {
    act();
    CentredDialog::dismissOf(dialog);
  });
  row->addWidget(run);
  column->addLayout(row);
}

// Reads the whole trimmed text or nothing: " 40 " gives 40, while "", "12.5", "-3" and a number
// too large for long long give no value. Zero is allowed.
std::optional<long long> shelfWholeNumber(const QString& text) {
  bool ok = false;
  const long long value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 0) return std::nullopt;
  return value;
}

// A decimal with a point ("12.5"); a comma does not read.
std::optional<double> shelfDecimal(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  // The conversion can accept "inf" and "nan" as numbers, so isfinite is needed as well as `ok`.
  // The sign test alone would let both through, because a comparison with NaN is false.
  if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// One entry of a combo box: `value` is what is sent, whatever the interface language, and `label`
// is what is shown. `value` is converted as Latin-1, so it has to stay within that range.
struct ShelfChoice {
  const char* value;
  Bilingual label;
};

// Built on the first call and kept, so the returned reference stays valid. Each label holds both
// languages, and the choice between them is made when a box is filled, not here.
const std::vector<ShelfChoice>& shelfForms() {
  static const std::vector<ShelfChoice> forms = {
      {"Tablet", ui::text(u"أقراص (Tablet)", u"Tablet")},
      {"Injection", ui::text(u"حقن (Injection)", u"Injection")},
      {"Syrup", ui::text(u"شراب (Syrup)", u"Syrup")},
      {"Cream", ui::text(u"مرهم (Cream)", u"Cream")},
  };
  return forms;
}

// The values go out as "new_med_category". AddDrugSheet preselects "other" by value, so renaming
// that entry means changing the constructor too.
const std::vector<ShelfChoice>& shelfCategories() {
  static const std::vector<ShelfChoice> categories = {
      {"analgesic", ui::text(u"مسكنات وألم", u"Analgesics & Pain")},
      {"anti_infective", ui::text(u"مضادات حيوية", u"Antibiotics")},
      {"nsaid", ui::text(u"مضادات التهاب", u"NSAIDs")},
      {"other", ui::text(u"أخرى", u"Other")},
  };
  return categories;
}

// Fills a box with the labels and stores each value as the item's data, which
// AddDrugSheet::fields() reads back.
QComboBox* shelfChoices(QWidget* parent, const QString& objectName,
                        const std::vector<ShelfChoice>& choices, const char* initial) {
  auto* box = new QComboBox(parent);
  box->setObjectName(objectName);
  box->setMinimumHeight(42);
  for (const ShelfChoice& choice : choices) {
    box->addItem(inUiLanguage(choice.label), QString::fromLatin1(choice.value));
  }
  // Selecting by value keeps the start choice independent of the list's order. A value not in the
  // list makes findData return -1, which leaves the box with nothing selected.
  box->setCurrentIndex(box->findData(QString::fromLatin1(initial)));
  return box;
}

}  // namespace

// --- StockLevelsDialog -------------------------------------------------------------

StockLevelsDialog::StockLevelsDialog(PartnerPortalNotifier& notifier, long long itemId,
                                     long long quantity, long long safetyLevel, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), itemId_(itemId) {
  QVBoxLayout* column = shelfDialogColumn(this, u"stockLevelsDialog"_s, ui::stockTitle);
  quantity_ = shelfField(this, column, u"stockQuantityField"_s, ui::stockQuantity,
                         QString::number(quantity));
  // A hint for on-screen keyboards only; it does not stop other characters from being typed, so
  // shelfWholeNumber still has to check the text.
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addSpacing(12);
  level_ =
      shelfField(this, column, u"stockLevelField"_s, ui::stockLevel, QString::number(safetyLevel));
  level_->setInputMethodHints(Qt::ImhDigitsOnly);
  shelfDialogActions(this, column, u"stockUpdateButton"_s, ui::update, [this] {
    const std::optional<long long> typedQuantity = shelfWholeNumber(quantity_->text());
    const std::optional<long long> typedLevel = shelfWholeNumber(level_->text());
    // Both numbers must read, as they are written together: "40" with an empty safety level starts
    // nothing, not even the quantity.
    if (!typedQuantity || !typedLevel || !notifier_) return;
    // The coroutine takes copies of the id and numbers instead of `this`, because the dialog is
    // dismissed right after the launch.
    launch([notifier = notifier_, id = itemId_, q = *typedQuantity,
            l = *typedLevel]() -> QCoro::Task<> {
      if (notifier) co_await notifier->adjustPharmacyStock(id, q, l);
    });
  });
}

void StockLevelsDialog::paintEvent(QPaintEvent*) {
  paintShelfDialogCard(this);
}

// --- ShelfPriceDialog --------------------------------------------------------------

ShelfPriceDialog::ShelfPriceDialog(PartnerPortalNotifier& notifier, long long itemId,
                                   std::optional<double> customPrice, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), itemId_(itemId) {
  QVBoxLayout* column = shelfDialogColumn(this, u"shelfPriceDialog"_s, ui::priceTitle);
  price_ = shelfField(this, column, u"shelfPriceField"_s, ui::priceField,
                      customPrice ? QString::number(*customPrice, 'g', 15) : QString());
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  shelfDialogActions(this, column, u"priceUpdateButton"_s, ui::update, [this] {
    const std::optional<double> typedPrice = shelfDecimal(price_->text());
    if (!typedPrice || !notifier_) return;
    launch([notifier = notifier_, id = itemId_, price = *typedPrice]() -> QCoro::Task<> {
      if (notifier) co_await notifier->setPharmacyShelfPrice(id, price);
    });
  });
}

void ShelfPriceDialog::paintEvent(QPaintEvent*) {
  paintShelfDialogCard(this);
}

// --- ClinicalQueryDialog -----------------------------------------------------------

ClinicalQueryDialog::ClinicalQueryDialog(PartnerPortalNotifier& notifier, long long prescriptionId,
                                         QWidget* parent)
    : QWidget(parent), notifier_(&notifier), prescriptionId_(prescriptionId) {
  QVBoxLayout* column = shelfDialogColumn(this, u"clinicalQueryDialog"_s, ui::queryTitle);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(u"clinicalQueryField"_s);
  text_->setPlaceholderText(inUiLanguage(ui::queryHint));
  text_->setAccessibleName(inUiLanguage(ui::queryHint));
  // Tab would otherwise be typed into the text, and the keyboard could not move on to the buttons.
  text_->setTabChangesFocus(true);
  // Room for three lines plus 24 pixels for the frame and margins: a line spacing of 18 gives 78.
  // Longer questions scroll.
  text_->setFixedHeight(QFontMetrics(text_->font()).lineSpacing() * 3 + 24);
  column->addWidget(text_);
  shelfDialogActions(this, column, u"clinicalQuerySend"_s, ui::send, [this] {
    if (!notifier_) return;
    // The text is copied out now, as the editor goes with the dialog.
    launch([notifier = notifier_, id = prescriptionId_,
            text = text_->toPlainText()]() -> QCoro::Task<> {
      if (notifier) co_await notifier->sendClinicalQuery(id, text);
    });
  });
}

void ClinicalQueryDialog::paintEvent(QPaintEvent*) {
  paintShelfDialogCard(this);
}

// --- AddDrugSheet ------------------------------------------------------------------

AddDrugSheet::AddDrugSheet(PartnerPortalNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"addDrugSheet"_s);
  QVBoxLayout* column =
      buildCard({u"medication"_s, kShelfBlue, inUiLanguage(ui::addDrugTitle), {}});
  englishName_ = shelfField(this, column, u"addDrugEnglishName"_s, ui::englishName, {});
  column->addSpacing(12);
  arabicName_ = shelfField(this, column, u"addDrugArabicName"_s, ui::arabicName, {});
  column->addSpacing(12);
  strength_ = shelfField(this, column, u"addDrugStrength"_s, ui::strength, {});
  column->addSpacing(12);

  auto* choices = new QHBoxLayout;
  choices->setSpacing(12);
  // Puts a caption over a box and gives each such column the same stretch, so the two share the
  // row evenly. It captures by reference and is used only within this constructor.
  const auto choiceColumn = [&](const Bilingual& label, QComboBox* box) {
    auto* inner = new QVBoxLayout;
    inner->setSpacing(6);
    auto* caption = new QLabel(inUiLanguage(label), this);
    applyTextStyle(caption, TextRole::labelLarge);
    inner->addWidget(caption);
    box->setAccessibleName(inUiLanguage(label));
    inner->addWidget(box);
    choices->addLayout(inner, 1);
  };
  form_ = shelfChoices(this, u"addDrugForm"_s, shelfForms(), "Tablet");
  choiceColumn(ui::dosageForm, form_);
  category_ = shelfChoices(this, u"addDrugCategory"_s, shelfCategories(), "other");
  choiceColumn(ui::category, category_);
  column->addLayout(choices);
  column->addSpacing(12);
  price_ = shelfField(this, column, u"addDrugPrice"_s, ui::priceField, {});
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addSpacing(24);
  add_ = new SheetActionButton(u"add_task"_s, inUiLanguage(ui::addAndStock), kShelfBlue, Qt::white,
                               this);
  add_->setObjectName(u"addDrugSubmit"_s);
  add_->setMinimumHeight(54);
  connect(add_, &QPushButton::clicked, this, &AddDrugSheet::submit);
  column->addWidget(add_);
  column->addSpacing(24);
}

// The texts go as typed and the price stays a string; shelfDecimal is not applied here. Form and
// category come from the item's data, so an Arabic interface still sends "Tablet" and "other".
Json AddDrugSheet::fields() const {
  return Json{{"new_med_name", toStd(englishName_->text())},
              {"new_med_name_ar", toStd(arabicName_->text())},
              {"new_med_strength", toStd(strength_->text())},
              {"new_med_form", toStd(form_->currentData().toString())},
              {"new_med_category", toStd(category_->currentData().toString())},
              {"new_med_price", toStd(price_->text())},
              {"is_in_stock", true}};
}

void AddDrugSheet::submit() {
  // A submit while the first is still running would send the drug twice; the busy flag is cleared
  // only after the answer.
  if (add_->isBusy() || !notifier_) return;
  if (englishName_->text().isEmpty() && arabicName_->text().isEmpty()) return;
  add_->setBusy(true);
  // The fields are read before the coroutine can suspend, so later typing does not change what is
  // sent. The sheet itself is held as a QPointer, since it may be gone when the answer comes.
  launch([self = QPointer<AddDrugSheet>(this), notifier = notifier_,
          fields = fields()]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const bool kept = co_await notifier->addBrandNewMedication(fields);
    if (!self) co_return;
    self->add_->setBusy(false);
    // stillShown() covers a sheet that exists but was dismissed during the wait. When the write
    // was refused only the busy state ends, leaving the fields for another try.
    if (kept && self->stillShown()) BottomSheet::closeWith(self, true);
  });
}

// --- openers -----------------------------------------------------------------------

void openStockLevelsDialog(QWidget* context, PartnerPortalNotifier& notifier, long long itemId,
                           long long quantity, long long safetyLevel) {
  CentredDialog::open(context, new StockLevelsDialog(notifier, itemId, quantity, safetyLevel));
}

void openShelfPriceDialog(QWidget* context, PartnerPortalNotifier& notifier, long long itemId,
                          std::optional<double> customPrice) {
  CentredDialog::open(context, new ShelfPriceDialog(notifier, itemId, customPrice));
}

void openClinicalQueryDialog(QWidget* context, PartnerPortalNotifier& notifier,
                             long long prescriptionId) {
  CentredDialog::open(context, new ClinicalQueryDialog(notifier, prescriptionId));
}

// Opens the sheet with a transparent backing, as AddDrugSheet is itself a card.
void openAddDrugSheet(QWidget* context, PartnerPortalNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, new AddDrugSheet(notifier), options);
}

// The given notifier wins; otherwise the workspace's is looked up through `context`, so `context`
// must be valid at the call. Afterwards both are held as QPointers and may go during the wait.
void addCatalogDrugToShelfAction(QWidget* context, Json itemId, std::function<void()> onDone,
                                 PartnerPortalNotifier* given) {
  PartnerPortalNotifier& notifier = given ? *given : partnerPortal().watch(context);
  launch([screen = QPointer<QWidget>(context),
          notifier = QPointer<PartnerPortalNotifier>(&notifier), itemId = std::move(itemId),
          onDone = std::move(onDone)]() -> QCoro::Task<> {
    bool added = false;
    if (notifier) added = co_await notifier->addCatalogDrugToShelf(itemId);
    if (added && screen)
      showMessage(screen, AppMessage{inUiLanguage(ui::addedToShelf), kShelfGreen});
    // Runs after a refusal too, and even when `context` is gone, so the callback must not count on
    // the screen it was made for. The test is needed because calling an empty std::function
    // throws.
    if (onDone) onDone();
  });
}

}  // namespace hc
