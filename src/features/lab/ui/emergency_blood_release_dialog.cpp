/*
 * Collects a patient, a blood unit, an ordering doctor and a justification, and asks the
 * repository for an emergency release. The constructor stacks the four prefilled fields through
 * one local helper and connects the red button to submitEmergencyRelease(). That method goes on
 * only if the unit and doctor ids parse as whole numbers, then leaves the request and the
 * announcement of the reply to confirm() of the base class.
 */
#include "features/lab/ui/emergency_blood_release_dialog.h"

#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "features/lab/data/lis_repository.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kReleaseRed(0xD6, 0x3B, 0x3B);
const QColor kReleaseNavy(0x07, 0x1B, 0x36);

const Bilingual kEmergencyTitle{u"🚨 صرف دم طارئ (بروتوكول النقل الكثيف)"_s,
                                u"🚨 EMERGENCY MTP BLOOD RELEASE"_s};
const Bilingual kReleasePatientLabel{u"رقم ملف المريض *"_s, u"Patient MRN/UUID *"_s};
const Bilingual kReleaseBloodUnitLabel{u"رقم وحدة الدم غير المطابقة (O- / O+) *"_s,
                                       u"Uncrossed Blood Unit ID (O- / O+) *"_s};
const Bilingual kOrderingDoctorLabel{u"رقم الطبيب الطالب *"_s, u"Ordering Doctor ID *"_s};
const Bilingual kReleaseJustificationLabel{u"المبرر السريري للإصابة *"_s,
                                           u"Trauma Clinical Justification *"_s};
const Bilingual kReleaseJustification{u"تفعيل بروتوكول النقل الكثيف - إصابة من المستوى الأول"_s,
                                      u"Massive Transfusion Protocol Triggered - Level 1 Trauma"_s};
const Bilingual kReleaseCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kOverrideRelease{u"تجاوز وصرف الدم الطارئ"_s,
                                 u"OVERRIDE & ISSUE EMERGENCY BLOOD"_s};

}  // namespace

// Labels and fields are coloured white below while no background is set here, so they count on
// Frame::emergency to supply a dark one.
EmergencyBloodReleaseDialog::EmergencyBloodReleaseDialog(std::shared_ptr<LisRepository> repository,
                                                         bool arabic, QWidget* parent)
    : LisQuickDialog(std::move(repository), arabic, Frame::emergency, parent) {
  setObjectName(u"emergencyBloodReleaseDialog"_s);
  setMinimumWidth(420);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(10);

  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(10);
  auto* icon = new QLabel(this);
  // Drawn at the screen's pixel ratio, so the 26-pixel icon stays sharp on a scaled display.
  icon->setPixmap(materialIconPixmap(u"emergency", kReleaseRed, 26, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(kEmergencyTitle.pick(arabic), this);
  title->setObjectName(u"emergencyTitle"_s);
  title->setFont(interfaceFont(17, QFont::Black));
  title->setStyleSheet(u"color: #D63B3B;"_s);
  title->setWordWrap(true);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  const QString fieldStyle =
      u"QLineEdit { color: white; background: rgba(255, 255, 255, 20);"
      u" border: 1px solid rgba(255, 255, 255, 90); border-radius: 10px; padding: 8px 12px; }"
      u"QLineEdit:focus { border: 1.5px solid #D63B3B; }"_s;
  // Adds a label and its field as a pair, so the order of the calls is the order on screen. It
  // captures the constructor's locals by reference and must not be kept beyond it.
  const auto addField = [&](const QString& label, const QString& objectName, const QString& text) {
    column->addWidget(fieldLabel(label, QColor(255, 255, 255, 200)));
    QLineEdit* field = lineField(objectName, text);
    // Replaces any style sheet lineField() may have set on the field itself, as a widget holds
    // only one of its own.
    field->setStyleSheet(fieldStyle);
    column->addWidget(field);
    return field;
  };
  // The starting texts are real values and not placeholders: an untouched form submits
  // PAT-TRAUMA-01, unit 1, doctor 1 and the default justification.
  patient_ = addField(kReleasePatientLabel.pick(arabic), u"patientField"_s, u"PAT-TRAUMA-01"_s);
  bloodUnit_ = addField(kReleaseBloodUnitLabel.pick(arabic), u"bloodUnitField"_s, u"1"_s);
  // Steers on-screen keyboards only; letters can still arrive from a hardware keyboard or a paste,
  // and submitEmergencyRelease() turns them away.
  bloodUnit_->setInputMethodHints(Qt::ImhDigitsOnly);
  doctor_ = addField(kOrderingDoctorLabel.pick(arabic), u"doctorField"_s, u"1"_s);
  doctor_->setInputMethodHints(Qt::ImhDigitsOnly);
  // The default is picked in the dialog's language, and the same text is what gets sent, so the
  // justification reaches the repository in that language.
  justification_ = addField(kReleaseJustificationLabel.pick(arabic), u"justificationField"_s,
                            kReleaseJustification.pick(arabic));

  column->addSpacing(6);
  auto* actions = new QHBoxLayout();
  actions->setSpacing(10);
  auto* cancel = new QPushButton(kReleaseCancel.pick(arabic), this);
  cancel->setObjectName(u"emergencyCancelButton"_s);
  cancel->setAutoDefault(false);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(
      u"QPushButton { color: white; background: transparent; border: none;"
      u" padding: 8px 14px; }"_s);
  actions->addWidget(cancel);
  override_ =
      confirmButton(u"overrideReleaseButton"_s, kReleaseRed, kOverrideRelease.pick(arabic), {}, 18,
                    /*keepLabelWhileBusy=*/true);
  actions->addWidget(override_, 1);
  column->addLayout(actions);

  connect(cancel, &QPushButton::clicked, this, [this] { closeContainer(); });
  // No field's returnPressed is connected here, unlike in the dilution dialog: the release is tied
  // to the button's click.
  connect(override_, &QPushButton::clicked, this,
          &EmergencyBloodReleaseDialog::submitEmergencyRelease);
}

void EmergencyBloodReleaseDialog::submitEmergencyRelease() {
  // Each number has its own flag because toLongLong() overwrites the one it is given; with a
  // shared flag a valid doctor would hide an unreadable unit. "12" parses, while "", "12.5" and
  // "A12" stop the release.
  bool unitIsWhole = false;
  const qint64 bloodUnit = bloodUnit_->text().trimmed().toLongLong(&unitIsWhole);
  bool doctorIsWhole = false;
  const qint64 doctor = doctor_->text().trimmed().toLongLong(&doctorIsWhole);
  if (!unitIsWhole || !doctorIsWhole) return;
  // Patient and justification take no part in the check above; they are passed on as text, only
  // trimmed.
  const QString patient = patient_->text().trimmed();
  const QString justification = justification_->text().trimmed();
  // The values are copied into the request, so it does not read the fields again. The reply
  // callback uses errorMessage() although the release succeeded: that gives the red announcement.
  // No callback follows it, so the opener is not told of a release.
  confirm(
      HapticKind::heavyImpact,
      [patient, bloodUnit, doctor, justification](LisRepository& lis) {
        return lis.releaseEmergencyBloodUnit(patient, bloodUnit, doctor, justification);
      },
      [](const Json& reply) { return errorMessage(emergencyUnitIssuedMessage(reply)); });
}

void openEmergencyBloodReleaseDialog(QWidget* context, bool arabic) {
  CentredDialog::open(
      context, new EmergencyBloodReleaseDialog(serviceLocator().get<LisRepository>(), arabic),
      DialogOptions{true});
}

}  // namespace hc
