/*
 * Builds a small form for one implant and passes the finished entry to a callback given by the
 * opener. The constructor lays out the fields, a hidden error label and the buttons, while
 * addImplant checks the input, fills or clears that label, calls the callback and closes the
 * surrounding CentredDialog. The dialog keeps no implant itself, so storing the entry is up to the
 * callback.
 */
#include "features/acute/ui/implant_entry_dialog.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/typed_entry.h"
#include "features/acute/data/operative_report.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

ImplantEntryDialog::ImplantEntryDialog(std::function<void(const Json& implant)> onAdd,
                                       QWidget* parent)
    : QWidget(parent), onAdd_(std::move(onAdd)) {
  setObjectName(u"implantEntryDialog"_s);
  setLayoutDirection(Qt::LeftToRight);
  setMinimumWidth(420);
  styleAsCard(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(u"Record Intra-Op Implant / Device"_s, this);
  title->setObjectName(u"implantEntryTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  column->addWidget(title);
  // Adds each field to the column as it is made, so the order of the calls below is the order on
  // screen. The hint doubles as the accessible name because these fields have no caption label.
  const auto field = [this, column](const QString& objectName, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setMinimumHeight(42);
    column->addWidget(edit);
    return edit;
  };
  name_ = field(u"implantEntryName"_s, u"Implant Name (e.g. Titanium Plate 3.5mm)"_s);
  serial_ = field(u"implantEntrySerial"_s, u"Serial / Lot Number"_s);
  quantity_ = field(u"implantEntryQuantity"_s, u"Quantity"_s);
  quantity_->setText(u"1"_s);
  // This only suggests a digit keypad to on-screen keyboards and filters nothing, so addImplant
  // still has to check the text.
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  error_ = new QLabel(this);
  error_->setObjectName(u"implantEntryError"_s);
  error_->setWordWrap(true);
  applyTextStyle(error_, TextRole::bodySmall, ColorRole::error);
  error_->hide();
  column->addWidget(error_);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  auto* cancel = new QPushButton(u"Cancel"_s, this);
  cancel->setObjectName(u"implantEntryCancel"_s);
  cancel->setFlat(true);
  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel);
  auto* add = new QPushButton(u"Add Implant"_s, this);
  add->setObjectName(u"implantEntryAdd"_s);
  add->setDefault(true);
  connect(add, &QPushButton::clicked, this, &ImplantEntryDialog::addImplant);
  actions->addWidget(add);
  column->addLayout(actions);
  name_->setFocus();
}

void ImplantEntryDialog::addImplant() {
  if (isBlankEntry(name_->text()) || isBlankEntry(serial_->text())) return;
  const bool quantityRefused = !implantQuantity(quantity_->text());
  // An accepted quantity clears the text left by an earlier refusal.
  error_->setText(quantityRefused ? implantQuantityInvalid.pick(isArabicUi()) : QString());
  error_->setVisible(quantityRefused);
  if (quantityRefused) {
    quantity_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // An empty std::function throws when called, hence the test.
  if (onAdd_) onAdd_(implantEntry(name_->text(), serial_->text(), quantity_->text()));
  CentredDialog::closeWith(this, true);
}

void openImplantEntryDialog(QWidget* context, std::function<void(const Json& implant)> onAdd) {
  CentredDialog::open(context, new ImplantEntryDialog(std::move(onAdd)));
}

}  // namespace hc
