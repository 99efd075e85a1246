/*
 * Provides two small forms for a patient: one edits three medical alert texts, the other resets
 * the portal password. Each is built by its static open and handed to a bottom sheet or a centred
 * dialog. The main button starts a coroutine that sets a busy flag, awaits a state notifier and
 * then dismisses the form, except that a refused alert save leaves it open. As the form can
 * disappear during the wait, each coroutine takes a QPointer to it first and checks that before
 * touching members again. Both main buttons share busyButton and showBusy.
 */
#include "features/clinical/ui/patient_panel_sheets.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

namespace panel_sheet_texts {
const Bilingual alertsTitle{u"تحديث التنبيهات الطبية"_s, u"Update Medical Alerts"_s};
const Bilingual specialNote{u"ملاحظة خاصة"_s, u"Special Note"_s};
const Bilingual allergies{u"حساسية"_s, u"Allergies"_s};
const Bilingual chronic{u"مزمن"_s, u"Chronic"_s};
const Bilingual saveAlerts{u"حفظ"_s, u"SAVE ALERTS"_s};
const Bilingual resetTitle{u"إعادة تعيين المرور"_s, u"Reset Password"_s};
const Bilingual patientLine{u"المريض: "_s, u"Patient: "_s};
const Bilingual resetHint{u"اتركه فارغاً لإنشاء تلقائي"_s, u"Leave blank for auto 6-digit PIN"_s};
const Bilingual cancel{u"إلغاء"_s, u"Cancel"_s};
// "&&" shows one "&" in a button.
const Bilingual resetAndSend{u"إعادة التعيين والإرسال بواتساب"_s, u"Reset && WhatsApp"_s};
}  // namespace panel_sheet_texts

const QColor kAlertRed(0xFF, 0x52, 0x52);
const QColor kChronicOrange(0xFF, 0x98, 0x00);
const QColor kResetGreen(0x16, 0xC6, 0x0C);

QLineEdit* alertField(QWidget* parent, const QString& objectName, const QString& icon,
                      const QColor& color, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  // Nothing is connected to this action, so the icon only marks the field and a click on it has no
  // effect.
  field->addAction(materialIcon(icon, color), QLineEdit::LeadingPosition);
  field->setMinimumHeight(44);
  return field;
}

// A full-width button with a spinner that replaces its text while busy.
QPushButton* busyButton(QWidget* parent, const QString& objectName, const QString& icon,
                        const QColor& color, ProgressSpinner** spinner) {
  // The button is returned without a text. Each constructor follows up with a showBusy call for
  // the idle state, which supplies the label.
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setFont(interfaceFont(15, QFont::Bold));
  // The disabled rule is the busy look, since showBusy disables the button: the same colour at 60
  // % opacity. HexArgb is needed there because the plain name() drops the alpha.
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
      u"padding: 0 18px; } QPushButton:disabled { background: %2; }"_s.arg(
          color.name(), withOpacity(color, 0.6).name(QColor::HexArgb)));
  *spinner = new ProgressSpinner(Qt::white, 22, button);
  (*spinner)->hide();
  return button;
}

// Switches a button from busyButton between its two looks. The text and icon are used only for the
// idle look, so a caller going busy may pass an empty text.
void showBusy(QPushButton* button, ProgressSpinner* spinner, bool busy, const QString& text,
              const QString& icon) {
  button->setEnabled(!busy);
  button->setText(busy ? QString() : text);
  button->setIcon(busy ? QIcon() : materialIcon(icon, Qt::white));
  spinner->setVisible(busy);
  // Centres the spinner by hand, as no layout manages it. A 180 by 40 button with a spinner 22 px
  // square puts it at 79, 9. The position is worked out on each call because the button has no
  // final size yet when the constructor makes the first one.
  spinner->move((button->width() - spinner->width()) / 2,
                (button->height() - spinner->height()) / 2);
}

}  // namespace

// --- safety alerts --------------------------------------------------------------

SafetyAlertsSheet::SafetyAlertsSheet(qint64 appointmentId, const QString& specialNote,
                                     const QString& allergies, const QString& chronicConditions,
                                     QWidget* parent)
    : QWidget(parent), appointmentId_(appointmentId) {
  setObjectName(u"safetyAlertsSheet"_s);
  const bool arabic = isArabicUi();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  auto* title = new QLabel(panel_sheet_texts::alertsTitle.pick(arabic), this);
  title->setObjectName(u"alertsSheetTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  column->addWidget(title);
  specialNote_ = alertField(this, u"specialNoteField"_s, u"star"_s, currentTheme().colors.primary,
                            specialNote);
  specialNote_->setPlaceholderText(panel_sheet_texts::specialNote.pick(arabic));
  allergies_ = alertField(this, u"allergiesField"_s, u"warning"_s, kAlertRed, allergies);
  allergies_->setPlaceholderText(panel_sheet_texts::allergies.pick(arabic));
  chronic_ = alertField(this, u"chronicField"_s, u"favorite"_s, kChronicOrange, chronicConditions);
  chronic_->setPlaceholderText(panel_sheet_texts::chronic.pick(arabic));
  // The labels above the fields reuse the placeholder texts, so the placeholders must be set
  // before this loop. The order of the list is the order on screen.
  for (QLineEdit* field : {specialNote_, allergies_, chronic_}) {
    auto* label = new QLabel(field->placeholderText(), this);
    applyTextStyle(label, TextRole::labelLarge);
    column->addWidget(label);
    column->addWidget(field);
  }
  save_ =
      busyButton(this, u"saveAlertsButton"_s, u"save"_s, currentTheme().colors.primary, &spinner_);
  save_->setFixedHeight(54);
  // Must come after busyButton, which creates both the button and the spinner that setSaving works
  // on.
  setSaving(false);
  // A click handler cannot await, so the coroutine is started here and left to finish by itself.
  connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(save()); });
  column->addSpacing(6);
  column->addWidget(save_);
}

// Builds the sheet without a parent and hands it to BottomSheet::open. The texts passed in prefill
// the fields, so saving without an edit sends them back unchanged.
SafetyAlertsSheet* SafetyAlertsSheet::open(QWidget* context, qint64 appointmentId,
                                           const QString& specialNote, const QString& allergies,
                                           const QString& chronicConditions) {
  auto* sheet = new SafetyAlertsSheet(appointmentId, specialNote, allergies, chronicConditions);
  SheetOptions options;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
  return sheet;
}

// Keeps the flag and the button in step: the flag makes save() return early, the look disables the
// button. Change the state through here and not by setting saving_ alone. The label's language is
// read afresh on each call.
void SafetyAlertsSheet::setSaving(bool saving) {
  saving_ = saving;
  showBusy(save_, spinner_, saving, panel_sheet_texts::saveAlerts.pick(isArabicUi()), u"save"_s);
}

QCoro::Task<> SafetyAlertsSheet::save() {
  if (saving_) co_return;
  QPointer<SafetyAlertsSheet> self(this);
  // The fields are read before the wait, so later typing does not alter this save. All three keys
  // are sent, untrimmed; a cleared field goes out as an empty text and is not left out.
  Json alerts = Json::object();
  alerts["allergies"] = toStd(allergies_->text());
  alerts["chronic_conditions"] = toStd(chronic_->text());
  alerts["special_notes"] = toStd(specialNote_->text());
  setSaving(true);
  QPointer<ClinicalWorkspaceNotifier> workspace = &clinicalWorkspaceProvider().read(appointmentId_);
  const std::optional<WriteOutcome> outcome = co_await workspace->saveSafetyAlerts(alerts);
  // The sheet may have been destroyed during the wait, and its members with it, so this check has
  // to come before setSaving.
  if (!self) co_return;
  // Runs before the refusal test so that a refused save leaves the button enabled for another try.
  setSaving(false);
  // Only a refusal keeps the sheet open. An empty result closes it just as any other outcome does.
  if (outcome && outcome->isRefused()) co_return;  // the reason shows; the texts stay
  BottomSheet::dismissOf(this);
}

// --- portal password --------------------------------------------------------------

PortalPasswordResetDialog::PortalPasswordResetDialog(const QString& patientId,
                                                     const QString& patientName, QWidget* parent)
    : QWidget(parent), patientId_(patientId) {
  setObjectName(u"portalPasswordResetDialog"_s);
  styleAsCard(this);
  setMinimumWidth(360);
  const bool arabic = isArabicUi();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(panel_sheet_texts::resetTitle.pick(arabic), this);
  title->setObjectName(u"resetTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* patient = new QLabel(panel_sheet_texts::patientLine.pick(arabic) + patientName, this);
  patient->setObjectName(u"resetPatient"_s);
  column->addWidget(patient);
  password_ = new QLineEdit(this);
  password_->setObjectName(u"newPasswordField"_s);
  password_->setPlaceholderText(panel_sheet_texts::resetHint.pick(arabic));
  password_->setMinimumHeight(42);
  column->addWidget(password_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(panel_sheet_texts::cancel.pick(arabic), this);
  cancel->setObjectName(u"cancelResetButton"_s);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  // Cancel stays enabled while a reset is running. It closes the dialog but does not stop the
  // request, which is why reset() must cope with a dialog that is gone.
  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  buttons->addWidget(cancel);
  reset_ = busyButton(this, u"resetPasswordButton"_s, u"send"_s, kResetGreen, &spinner_);
  reset_->setMinimumHeight(40);
  // Keeps the button at least this wide when showBusy takes its text away, as the size would
  // otherwise follow the empty label.
  reset_->setMinimumWidth(180);
  showBusy(reset_, spinner_, false, panel_sheet_texts::resetAndSend.pick(arabic), u"send"_s);
  connect(reset_, &QPushButton::clicked, this, [this] { fireAndForget(reset()); });
  buttons->addWidget(reset_);
  column->addLayout(buttons);
  password_->setFocus();
}

PortalPasswordResetDialog* PortalPasswordResetDialog::open(QWidget* context,
                                                           const QString& patientId,
                                                           const QString& patientName) {
  auto* dialog = new PortalPasswordResetDialog(patientId, patientName);
  CentredDialog::open(context, dialog);
  return dialog;
}

// Sends the typed password, closes the dialog whatever the reply holds, then opens the link from
// the reply if there is one. resetting_ turns away a second call while the first is still waiting.
QCoro::Task<> PortalPasswordResetDialog::reset() {
  if (resetting_) co_return;
  QPointer<PortalPasswordResetDialog> self(this);
  resetting_ = true;
  // No label is needed for the busy look, and none is restored later because the dialog is
  // dismissed as soon as the reply arrives.
  showBusy(reset_, spinner_, true, {}, u"send"_s);
  QPointer<DoctorDashboardNotifier> dashboard = &doctorDashboardProvider().notifier();
  // The text goes out as typed: an empty one asks the server for a PIN.
  const Json reply = co_await dashboard->resetPatientPortalPassword(
      patientId_, std::optional<QString>(password_->text()));
  // Only the dialog's own clean-up depends on it still being there. If it was cancelled during the
  // wait, the reset has still been requested, so the code below goes on to the link.
  if (self) {
    resetting_ = false;
    CentredDialog::dismissOf(this);
  }
  // From here on only locals are used, never members, because the dialog may already be gone. A
  // reply without "wa_url" ends the work here.
  const QString link = textOr(reply, "wa_url");
  if (link.isEmpty()) co_return;
  const bool opened = co_await openExternalUrl(link);
  Q_UNUSED(opened);  // a refused or failed link is logged without its query
}

}  // namespace hc
