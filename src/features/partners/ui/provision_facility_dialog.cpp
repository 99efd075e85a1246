/*
 * Builds the sheet on which a new clinic or hospital is entered and hands the result to the
 * distributor's notifier. The constructor creates the fields of both facility types at once, and
 * the type box merely decides which section is on view. On submit, form() copies the widgets into
 * a plain structure, check() marks what is missing from it, and a second copy becomes the request
 * body. The button's busy look combines the dialog's own flag with the notifier's state, so a
 * submission started elsewhere blocks it too.
 */
#include "features/partners/ui/provision_facility_dialog.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/ui/animated_section_stack.h"
#include "features/partners/ui/deployed_network_screen.h"
#include "features/partners/ui/provision_facility_texts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace ptxt = provision_facility_texts;

const QColor kProvisionBlue(0x00, 0x88, 0xFE);

// A label (English in both languages) that keeps to the form's start side.
QLabel* provisionLabel(const QString& objectName, const QString& text, bool arabic, QWidget* parent,
                       TextRole role = TextRole::labelLarge) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setAlignment(lineStartAlignment(arabic));
  applyTextStyle(label, role, ColorRole::onSurface);
  return label;
}

// The visible label is a separate widget with no link to the field, so the accessible name is what
// tells a screen reader what to enter.
QLineEdit* provisionLine(const QString& objectName, const QString& label, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(42);
  return field;
}

QPlainTextEdit* provisionTwoLines(const QString& objectName, const QString& label,
                                  QWidget* parent) {
  auto* field = new QPlainTextEdit(parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  // Without this, Tab would type a tab character and keyboard users could not leave the field.
  field->setTabChangesFocus(true);
  const int line = field->fontMetrics().lineSpacing();
  // Two text lines plus 22 px for frame and margins: a line spacing of 17 px gives 56 px. It is
  // measured once, so a later change of font does not alter the height.
  field->setFixedHeight(2 * line + 22);
  return field;
}

// "Required", in red under a required field, shown when the check fails.
QLabel* provisionRequired(const QString& objectName, bool arabic, QWidget* parent) {
  auto* label =
      provisionLabel(objectName, ptxt::required.pick(arabic), arabic, parent, TextRole::bodySmall);
  // Has to follow provisionLabel(), which has already given the label the ordinary text colour.
  setTextColor(label, currentTheme().colors.error);
  // A hidden widget takes no room in a layout, so the form is only taller while the note is
  // visible.
  label->hide();
  return label;
}

// A label above its field, and the field's "Required" under it when given.
QWidget* provisionLabelled(QLabel* label, QWidget* field, QLabel* required, QWidget* parent) {
  // The layout moves label, field and note into this box, so the parent each was created with is
  // only a temporary one.
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(label);
  column->addWidget(field);
  if (required) column->addWidget(required);
  return box;
}

// Two fields side by side.
QWidget* provisionPair(QWidget* first, QWidget* second, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // Equal stretch gives both halves the same width. Aligning to the top keeps the two fields level
  // when a "Required" note opens under just one of them.
  layout->addWidget(first, 1, Qt::AlignTop);
  layout->addWidget(second, 1, Qt::AlignTop);
  return row;
}

QLabel* provisionHeader(const QString& objectName, const QString& text, bool arabic,
                        QWidget* parent) {
  QLabel* header = provisionLabel(objectName, text, arabic, parent, TextRole::titleSmall);
  // Set after the text style, so it replaces the style's font while the colour stays.
  header->setFont(interfaceFont(15, QFont::Bold));
  return header;
}

// Hides `required` once its field holds text again.
void provisionHideWhenFilled(QLineEdit* field, QLabel* required) {
  // This only hides the note; emptying the field again does not bring it back before the next
  // check(). A single space already counts as text here. The label is the connection's context, so
  // the connection ends when the label is destroyed.
  QObject::connect(field, &QLineEdit::textChanged, required, [required](const QString& text) {
    if (!text.isEmpty()) required->hide();
  });
}

}  // namespace

// With no notifier given, the one from distributorProvider() is used. The fields are created in
// the order they appear on the form, and the listener is connected last, once the widgets it
// touches exist.
ProvisionFacilityDialog::ProvisionFacilityDialog(DistributorNotifier* notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent),
      notifier_(notifier ? notifier : &distributorProvider().watch(this)) {
  setObjectName(u"provisionFacilityDialog"_s);
  // Read once: the texts and alignments below are set from this value and do not follow a language
  // switch while the dialog is open.
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* column =
      buildCard({u"local_hospital"_s, kProvisionBlue, ptxt::title.pick(arabic), {}});
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  // The title is created inside buildCard() and can only be reached by its object name; if that
  // name changes, the title simply keeps its own colour.
  if (auto* title = findChild<QLabel*>(u"sheetCardTitle"_s)) setTextColor(title, kProvisionBlue);

  // The brand name.
  name_ = provisionLine(u"provisionName"_s, ptxt::name.pick(arabic), this);
  nameRequired_ = provisionRequired(u"provisionNameRequired"_s, arabic, this);
  provisionHideWhenFilled(name_, nameRequired_);
  column->addWidget(provisionLabelled(
      provisionLabel(u"provisionNameLabel"_s, ptxt::name.pick(arabic), arabic, this), name_,
      nameRequired_, this));

  // The fixed dial box and the phone; numbers read left to right in both
  // languages.
  auto* phoneRow = new QWidget(this);
  phoneRow->setLayoutDirection(Qt::LeftToRight);
  auto* phoneLayout = new QHBoxLayout(phoneRow);
  phoneLayout->setContentsMargins(0, 0, 0, 0);
  phoneLayout->setSpacing(10);
  // Only a label, not part of the input: form() passes on what was typed into the phone field,
  // without this code.
  auto* dial = new QLabel(u"🇾🇪 "_s + QLatin1String(kProvisionDialCode), phoneRow);
  dial->setObjectName(u"provisionDialCode"_s);
  dial->setAlignment(Qt::AlignCenter);
  // The same minimum height as provisionLine() gives its fields, so the box lines up with the
  // phone field beside it.
  dial->setMinimumHeight(42);
  dial->setContentsMargins(12, 0, 12, 0);
  dial->setFont(interfaceFont(15, QFont::Bold));
  // The box imitates an input field with the theme's field colours, taken once while the dialog is
  // built.
  dial->setStyleSheet(
      u"QLabel { background: %1; border: 1px solid %2; border-radius: 8px;"
      u" color: %3; }"_s.arg(styleSheetColor(theme.components.fieldFill),
                             styleSheetColor(theme.components.fieldBorder),
                             styleSheetColor(theme.colors.onSurface)));
  // Aligned to the top, the box stays beside the field when the note opens below it. AlignAbsolute
  // keeps Qt from mirroring left into right.
  phoneLayout->addWidget(dial, 0, Qt::AlignTop | Qt::AlignAbsolute | Qt::AlignLeft);
  phone_ = provisionLine(u"provisionPhone"_s, ptxt::phone.pick(arabic), phoneRow);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // The language flag is false on purpose: the row runs left to right in both languages, so the
  // note takes the left-to-right wording and side.
  phoneRequired_ = provisionRequired(u"provisionPhoneRequired"_s, false, phoneRow);
  provisionHideWhenFilled(phone_, phoneRequired_);
  auto* phoneColumn = new QVBoxLayout;
  phoneColumn->setSpacing(4);
  phoneColumn->addWidget(phone_);
  phoneColumn->addWidget(phoneRequired_);
  phoneLayout->addLayout(phoneColumn, 1);
  column->addWidget(provisionLabelled(
      provisionLabel(u"provisionPhoneLabel"_s, ptxt::phone.pick(arabic), arabic, this), phoneRow,
      nullptr, this));

  // The architecture type.
  type_ = new QComboBox(this);
  type_->setObjectName(u"provisionType"_s);
  type_->setAccessibleName(ptxt::type.pick(arabic));
  type_->setMinimumHeight(42);
  // The position matters as well as the data: index 0 has to be the clinic and 1 the hospital, in
  // the order the sections are added below. The second argument is what form() reads, so the
  // visible wording can change freely.
  type_->addItem(ptxt::typeClinic.pick(arabic), u"clinic"_s);
  type_->addItem(ptxt::typeHospital.pick(arabic), u"hospital"_s);
  column->addWidget(provisionLabelled(
      provisionLabel(u"provisionTypeLabel"_s, ptxt::type.pick(arabic), arabic, this), type_,
      nullptr, this));

  // The subdomain under the central web application's domain.
  const QString subdomainLabel =
      ptxt::subdomain.pick(arabic) + u" ("_s + centralWebDomain(appSettings()) + u")"_s;
  subdomain_ = provisionLine(u"provisionSubdomain"_s, subdomainLabel, this);
  // A subdomain is written in Latin letters, so it is entered left to right in the Arabic form
  // too.
  subdomain_->setLayoutDirection(Qt::LeftToRight);
  column->addWidget(
      provisionLabelled(provisionLabel(u"provisionSubdomainLabel"_s, subdomainLabel, arabic, this),
                        subdomain_, nullptr, this));

  address_ = provisionTwoLines(u"provisionAddress"_s, ptxt::address.pick(arabic), this);
  column->addWidget(provisionLabelled(
      provisionLabel(u"provisionAddressLabel"_s, ptxt::address.pick(arabic), arabic, this),
      address_, nullptr, this));

  // The type's section: the doctor and the receptionist, or the director.
  sections_ = new AnimatedSectionStack(this);
  sections_->setObjectName(u"provisionSections"_s);
  auto* clinic = new QWidget;
  clinic->setObjectName(u"provisionClinicSection"_s);
  auto* clinicColumn = new QVBoxLayout(clinic);
  clinicColumn->setContentsMargins(0, 6, 0, 0);
  clinicColumn->setSpacing(14);
  clinicColumn->addWidget(
      provisionHeader(u"provisionDoctorHeader"_s, ptxt::doctorHeader.pick(arabic), arabic, clinic));
  firstName_ = provisionLine(u"provisionFirstName"_s, ptxt::firstName.pick(arabic), clinic);
  firstNameRequired_ = provisionRequired(u"provisionFirstNameRequired"_s, arabic, clinic);
  provisionHideWhenFilled(firstName_, firstNameRequired_);
  lastName_ = provisionLine(u"provisionLastName"_s, ptxt::lastName.pick(arabic), clinic);
  clinicColumn->addWidget(provisionPair(
      provisionLabelled(provisionLabel(u"provisionFirstNameLabel"_s, ptxt::firstName.pick(arabic),
                                       arabic, clinic),
                        firstName_, firstNameRequired_, clinic),
      provisionLabelled(
          provisionLabel(u"provisionLastNameLabel"_s, ptxt::lastName.pick(arabic), arabic, clinic),
          lastName_, nullptr, clinic),
      clinic));
  specialization_ = new QComboBox(clinic);
  specialization_->setObjectName(u"provisionSpecialization"_s);
  specialization_->setAccessibleName(ptxt::specialization.pick(arabic));
  specialization_->setMinimumHeight(42);
  for (const OnboardingChoice& choice : onboardingSpecializations())
    specialization_->addItem(QString::fromUtf8(choice.label), QString::fromUtf8(choice.value));
  clinicColumn->addWidget(
      provisionLabelled(provisionLabel(u"provisionSpecializationLabel"_s,
                                       ptxt::specialization.pick(arabic), arabic, clinic),
                        specialization_, nullptr, clinic));
  // The desktop's number keyboards: digits, and one decimal point in the fee.
  experience_ = provisionLine(u"provisionExperience"_s, ptxt::experience.pick(arabic), clinic);
  experience_->setInputMethodHints(Qt::ImhDigitsOnly);
  // The hint above only picks an on-screen keyboard; the validator is what restricts typing on a
  // real one. "12" is accepted, "1.5" and "-3" are refused as they are typed, and an empty field
  // is valid. By default \d covers the ASCII digits only, so Arabic-Indic digits are refused too.
  experience_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), experience_));
  fee_ = provisionLine(u"provisionFee"_s, ptxt::fee.pick(arabic), clinic);
  fee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Accepts "2500", "2500.50" and ".5" and refuses a second point. Empty text and a lone "." also
  // pass, so the content is not certain to be a number when it is read.
  fee_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*\\.?\\d*"_s), fee_));
  clinicColumn->addWidget(provisionPair(
      provisionLabelled(provisionLabel(u"provisionExperienceLabel"_s, ptxt::experience.pick(arabic),
                                       arabic, clinic),
                        experience_, nullptr, clinic),
      provisionLabelled(
          provisionLabel(u"provisionFeeLabel"_s, ptxt::fee.pick(arabic), arabic, clinic), fee_,
          nullptr, clinic),
      clinic));
  bio_ = provisionTwoLines(u"provisionBio"_s, ptxt::bio.pick(arabic), clinic);
  clinicColumn->addWidget(provisionLabelled(
      provisionLabel(u"provisionBioLabel"_s, ptxt::bio.pick(arabic), arabic, clinic), bio_, nullptr,
      clinic));
  clinicColumn->addWidget(provisionHeader(u"provisionReceptionHeader"_s,
                                          ptxt::receptionHeader.pick(arabic), arabic, clinic));
  receptionName_ =
      provisionLine(u"provisionReceptionName"_s, ptxt::receptionName.pick(arabic), clinic);
  receptionUsername_ =
      provisionLine(u"provisionReceptionUsername"_s, ptxt::receptionUsername.pick(arabic), clinic);
  clinicColumn->addWidget(provisionPair(
      provisionLabelled(provisionLabel(u"provisionReceptionNameLabel"_s,
                                       ptxt::receptionName.pick(arabic), arabic, clinic),
                        receptionName_, nullptr, clinic),
      provisionLabelled(provisionLabel(u"provisionReceptionUsernameLabel"_s,
                                       ptxt::receptionUsername.pick(arabic), arabic, clinic),
                        receptionUsername_, nullptr, clinic),
      clinic));
  receptionPassword_ =
      provisionLine(u"provisionReceptionPassword"_s, ptxt::receptionPassword.pick(arabic), clinic);
  // Masks the display only; text() still returns the real characters to form().
  receptionPassword_->setEchoMode(QLineEdit::Password);
  clinicColumn->addWidget(
      provisionLabelled(provisionLabel(u"provisionReceptionPasswordLabel"_s,
                                       ptxt::receptionPassword.pick(arabic), arabic, clinic),
                        receptionPassword_, nullptr, clinic));
  // Added first, so it answers to index 0, the clinic entry of the type box.
  sections_->addSection(clinic);

  auto* hospital = new QWidget;
  hospital->setObjectName(u"provisionHospitalSection"_s);
  auto* hospitalColumn = new QVBoxLayout(hospital);
  hospitalColumn->setContentsMargins(0, 6, 0, 0);
  hospitalColumn->setSpacing(14);
  hospitalColumn->addWidget(provisionHeader(u"provisionHospitalHeader"_s,
                                            ptxt::hospitalHeader.pick(arabic), arabic, hospital));
  directorName_ =
      provisionLine(u"provisionDirectorName"_s, ptxt::directorName.pick(arabic), hospital);
  hospitalColumn->addWidget(
      provisionLabelled(provisionLabel(u"provisionDirectorNameLabel"_s,
                                       ptxt::directorName.pick(arabic), arabic, hospital),
                        directorName_, nullptr, hospital));
  // Index 1, the hospital entry.
  sections_->addSection(hospital);
  column->addWidget(sections_);
  // The box's index is passed on unchanged, so a new facility type needs an item and a section at
  // the same position. Switching does not clear anything: text in the section left behind is still
  // there on return.
  connect(type_, &QComboBox::currentIndexChanged, sections_,
          &AnimatedSectionStack::setCurrentIndex);

  column->addSpacing(6);
  submit_ = new SheetActionButton(u"cloud_upload"_s, ptxt::submit.pick(arabic), kProvisionBlue,
                                  Qt::white, this);
  submit_->setObjectName(u"provisionSubmitButton"_s);
  submit_->setFixedHeight(54);
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submit()); });
  column->addWidget(submit_);
  column->addStretch(1);

  // The dialog's own flag is passed back unchanged; the call is made only to read the notifier's
  // state afresh.
  connect(notifier_, &DistributorNotifier::stateChanged, this,
          [this](const DistributorState&) { showSubmitting(submitting_); });
  // Also makes the button busy from the start when the notifier is already submitting.
  showSubmitting(false);
}

// Takes the contents as typed, without trimming or converting; experience and fee remain text. The
// fields of both sections are read whatever the type is, so a hospital's form can still carry a
// doctor's name typed earlier, with facilityType telling the two cases apart. The boxes give their
// item data, not the visible words, and an empty string when nothing is selected. Designated
// initialisers have to keep the order in which the structure declares its members.
ClinicOnboardingForm ProvisionFacilityDialog::form() const {
  return ClinicOnboardingForm{
      .name = name_->text(),
      .phone = phone_->text(),
      .facilityType = type_->currentData().toString(),
      .subdomain = subdomain_->text(),
      .address = address_->toPlainText(),
      .doctorFirstName = firstName_->text(),
      .doctorLastName = lastName_->text(),
      .specialization = specialization_->currentData().toString(),
      .experienceYears = experience_->text(),
      .consultationFee = fee_->text(),
      .bio = bio_->toPlainText(),
      .receptionistFirstName = receptionName_->text(),
      .receptionistUsername = receptionUsername_->text(),
      .receptionistPassword = receptionPassword_->text(),
      .directorName = directorName_->text(),
  };
}

// The rules themselves lie in provisionFacilityMissing(); this function turns its answer into
// notes on the form and returns true when nothing is missing.
bool ProvisionFacilityDialog::check() {
  // All three notes are hidden first, so that one left from an earlier attempt does not stay under
  // a field that is no longer missing.
  nameRequired_->hide();
  phoneRequired_->hide();
  firstNameRequired_->hide();
  const std::vector<ProvisionField> missing = provisionFacilityMissing(form());
  for (const ProvisionField field : missing) {
    // Without a default branch, compilers can warn here when a new required field is added to the
    // enumeration and has no note yet.
    switch (field) {
      case ProvisionField::name: nameRequired_->show(); break;
      case ProvisionField::phone: phoneRequired_->show(); break;
      case ProvisionField::doctorFirstName: firstNameRequired_->show(); break;
    }
  }
  return missing.empty();
}

// Passing false ends only the dialog's own part: while the notifier still reports a submission,
// the button remains busy.
void ProvisionFacilityDialog::showSubmitting(bool submitting) {
  submitting_ = submitting;
  submit_->setBusy(submitting_ || (notifier_ && notifier_->state().isSubmitting));
}

QCoro::Task<> ProvisionFacilityDialog::submit() {
  // The flag covers this dialog's own request, the button's busy state also one reported by the
  // notifier, and the last test a notifier that has been destroyed.
  if (submitting_ || submit_->isBusy() || !notifier_) co_return;
  if (!check()) co_return;
  // Built before the first wait, so edits made while the request is running do not change what is
  // sent.
  Json body = provisionFacilityPayload(form());
  // The sheet can be closed and destroyed while the request runs. These pointers live in the
  // coroutine, not in the dialog, and can therefore still be tested afterwards.
  QPointer<ProvisionFacilityDialog> self(this);
  QPointer<DistributorNotifier> notifier(notifier_);
  // Comes before the wait, so a second click during the request is stopped by the first test
  // above.
  showSubmitting(true);
  const bool kept = co_await notifier->onboardClinic(std::move(body));
  // Has to stay the first statement after the wait: the lines below use members, which no longer
  // exist if the dialog is gone.
  if (!self) co_return;
  showSubmitting(false);
  // Sent for success and failure alike, before the sheet closes. Directly connected slots run
  // inside this call and the next line still uses the dialog, so a slot must not delete it on the
  // spot.
  Q_EMIT submitFinished(kept);
  // After a failure the sheet stays open with its entries, ready for another try. The second test
  // covers a sheet that was dismissed during the request and needs no closing.
  if (kept && stillShown()) BottomSheet::closeWith(this);
}

SheetOptions provisionSheetOptions() {
  SheetOptions options;
  options.heightFactor = 0.9;
  options.transparent = true;
  options.topCornerRadius = 24;
  return options;
}

// The dialog is created without a parent and handed to the sheet. The caller gets the sheet back,
// not the dialog, and may pass a null notifier to use the provider's.
BottomSheet* openProvisionFacilityDialog(QWidget* context, DistributorNotifier* notifier) {
  return BottomSheet::open(context, new ProvisionFacilityDialog(notifier), provisionSheetOptions());
}

}  // namespace hc
