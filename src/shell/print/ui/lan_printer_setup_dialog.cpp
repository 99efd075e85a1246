/*
 * Shows a small form for the receipt printer's address, reading it from and writing it to secure
 * storage asynchronously. The constructor builds the widgets, marks the dialog busy and starts
 * loadAddress(), which fills the field and ends the busy state. Enter or the save button then runs
 * save(), which starts saveAddress() unless the dialog is busy, so a load and a save do not
 * overlap. Both coroutines check after their await that the dialog still exists, since it can be
 * closed in the meantime.
 */
#include "shell/print/ui/lan_printer_setup_dialog.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/print/pos_printer_address.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "shell/widgets/ui/message_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kTitleIcon(0x00, 0x88, 0xFE);

}  // namespace

const Bilingual& LanPrinterSetupDialog::titleText() {
  static const Bilingual text{u"إعداد طابعة الشبكة (LAN)"_s, u"LAN Printer Setup"_s};
  return text;
}

const Bilingual& LanPrinterSetupDialog::promptText() {
  static const Bilingual text{u"أدخل عنوان IP الخاص بطابعة الإيصالات الحرارية الموصولة بالشبكة:"_s,
                              u"Enter the IP address of your LAN Thermal Receipt Printer:"_s};
  return text;
}

const Bilingual& LanPrinterSetupDialog::saveText() {
  static const Bilingual text{u"حفظ وإغلاق"_s, u"Save Configuration"_s};
  return text;
}

const Bilingual& LanPrinterSetupDialog::cancelText() {
  static const Bilingual text{u"إلغاء"_s, u"Cancel"_s};
  return text;
}

const Bilingual& LanPrinterSetupDialog::savedText() {
  static const Bilingual text{u"تم حفظ عنوان الطابعة."_s, u"Printer IP Saved!"_s};
  return text;
}

const Bilingual& LanPrinterSetupDialog::saveFailedText() {
  static const Bilingual text{u"تعذّر حفظ عنوان الطابعة. حاول مرة أخرى."_s,
                              u"Could not save the printer address. Please try again."_s};
  return text;
}

QString LanPrinterSetupDialog::hintText() {
  return u"e.g., 192.168.1.100"_s;
}

LanPrinterSetupDialog::LanPrinterSetupDialog(QWidget* parent,
                                             std::shared_ptr<SecureStorage> storage)
    : QDialog(parent), storage_(std::move(storage)) {
  if (!storage_) {
    // The session manager owns its storage, so this shared pointer gets a deleter that does
    // nothing; the default one would delete an object that is not the dialog's.
    storage_ = std::shared_ptr<SecureStorage>(&SessionManager::instance().storage(),
                                              [](SecureStorage*) {});
  }
  setObjectName(u"lanPrinterSetupDialog"_s);
  setMinimumWidth(400);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);

  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"wifi", kTitleIcon, 24, devicePixelRatioF()));
  titleRow->addWidget(icon);
  title_ = new QLabel(this);
  title_->setObjectName(u"lanPrinterTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  titleRow->addWidget(title_, 1);
  column->addLayout(titleRow);

  prompt_ = new QLabel(this);
  prompt_->setObjectName(u"lanPrinterPrompt"_s);
  prompt_->setWordWrap(true);
  prompt_->setFont(interfaceFont(13, QFont::Normal));
  column->addWidget(prompt_);

  field_ = new QLineEdit(this);
  field_->setObjectName(u"lanPrinterAddressField"_s);
  field_->setPlaceholderText(hintText());
  // An address reads left to right in both languages.
  field_->setLayoutDirection(Qt::LeftToRight);
  field_->addAction(materialIcon(u"settings_ethernet", theme.colors.subdued),
                    QLineEdit::LeadingPosition);
  connect(field_, &QLineEdit::returnPressed, this, &LanPrinterSetupDialog::save);
  column->addWidget(field_);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(u"lanPrinterProgress"_s);
  // The empty range gives a moving busy bar, as a storage access has no measurable progress.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progress_->setStyleSheet(
      u"QProgressBar { border: none; background: #D6EBFF; border-radius: 2px; }"
      u"QProgressBar::chunk { background: #0088FE; border-radius: 2px; }"_s);
  progress_->setVisible(false);
  column->addWidget(progress_);

  save_ = new QPushButton(this);
  save_->setObjectName(u"lanPrinterSaveButton"_s);
  // Push buttons in a QDialog are auto-default, so Enter in the field would also click one of
  // them, on top of returnPressed calling save(). The cancel button has this turned off for the
  // same reason.
  save_->setAutoDefault(false);
  save_->setFont(interfaceFont(15, QFont::Bold));
  save_->setMinimumHeight(46);
  save_->setCursor(Qt::PointingHandCursor);
  save_->setStyleSheet(
      u"QPushButton { background: #16C60C; color: white; border: none;"
      u" border-radius: 12px; padding: 10px 16px; }"
      u"QPushButton:hover, QPushButton:focus { background: #13AD0A; }"
      u"QPushButton:disabled { background: #9BDF97; }"_s);
  connect(save_, &QPushButton::clicked, this, &LanPrinterSetupDialog::save);
  column->addWidget(save_);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(u"lanPrinterCancelButton"_s);
  cancel_->setAutoDefault(false);
  cancel_->setFlat(true);
  cancel_->setCursor(Qt::PointingHandCursor);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  column->addLayout(actions);

  followLanguage(this, [this] { retranslate(); });
  // Busy before the load starts, so that nothing can be typed or saved until the stored address is
  // in the field.
  setBusy(true);
  fireAndForget(loadAddress());
}

// The field's placeholder is not set here because hintText() has one form for both languages.
void LanPrinterSetupDialog::retranslate() {
  const QString code = currentLanguageCode();
  setWindowTitle(titleText().pick(code));
  title_->setText(titleText().pick(code));
  prompt_->setText(promptText().pick(code));
  save_->setText(saveText().pick(code));
  cancel_->setText(cancelText().pick(code));
}

QString LanPrinterSetupDialog::addressText() const {
  return field_->text();
}

// The disabled button and read-only field show the state; busy_ is what holds back save(), which
// Enter can reach without the button.
void LanPrinterSetupDialog::setBusy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  save_->setEnabled(!busy);
  field_->setReadOnly(busy);
}

QCoro::Task<> LanPrinterSetupDialog::loadAddress() {
  QPointer<LanPrinterSetupDialog> self(this);
  std::optional<QString> address;
  try {
    address = co_await loadPosPrinterIp(*storage_);
  } catch (...) {
    // A failed read is logged and then treated like an absent address: the field stays empty and
    // can be filled in by hand.
    logWarning(u"Could not read the receipt printer's address"_s, std::current_exception());
  }
  // The dialog may have been closed and deleted during the await; no member may be touched before
  // this check.
  if (!self) co_return;
  // Text already in the field wins over the stored address.
  if (address && field_->text().isEmpty()) field_->setText(*address);
  setBusy(false);
  field_->setFocus();
  Q_EMIT addressLoaded();
}

void LanPrinterSetupDialog::save() {
  if (busy_) return;
  fireAndForget(saveAddress(field_->text()));
}

// Takes the text by value, so it lives in the coroutine's own frame and outlasts the caller's
// temporary.
QCoro::Task<> LanPrinterSetupDialog::saveAddress(QString address) {
  QPointer<LanPrinterSetupDialog> self(this);
  setBusy(true);
  bool saved = false;
  try {
    co_await savePosPrinterIp(*storage_, address);
    // Reached only when the write did not throw, so `saved` stays false after any error.
    saved = true;
  } catch (...) {
    logWarning(u"Could not save the receipt printer's address"_s, std::current_exception());
  }
  if (!self) co_return;
  setBusy(false);
  const QString code = currentLanguageCode();
  // The confirmation belongs to the parent because the dialog is about to close; without a parent
  // there is none. An error can fall back to the dialog itself, which stays open for another try.
  QWidget* context = parentWidget();
  if (saved) {
    if (context) showSuccessMessage(context, savedText().pick(code));
    Q_EMIT saveFinished(true);
    // Last, after the signal: listeners hear of the save while the dialog is still open, and
    // nothing here uses it once it has closed.
    accept();
  } else {
    showErrorMessage(context ? context : this, saveFailedText().pick(code));
    Q_EMIT saveFinished(false);
  }
}

// open() does not block, and the dialog deletes itself on closing. The caller does not own the
// returned pointer and should hold it in a QPointer if it is kept, as it dangles after that.
LanPrinterSetupDialog* openLanPrinterSetupDialog(QWidget* context) {
  auto* dialog = new LanPrinterSetupDialog(context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->open();
  return dialog;
}

}  // namespace hc
