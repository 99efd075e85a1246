/*
 * Builds the two onboarding forms from a few shared field helpers and carries a press of their
 * button to the notifier. A press runs submit(), which checks that the notifier exists and is
 * idle, turns the fields into a Json payload and hands it to a free coroutine; that coroutine
 * awaits the notifier and closes the sheet with true if the onboarding was kept. In the other
 * direction the notifier's stateChanged signal runs follow(), which sets the button's busy state.
 * Texts and colours are picked in the constructors, and nothing here refreshes them while a sheet
 * is open.
 */
#include "features/partners/ui/onboarding_sheets.h"

#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/animated_section_stack.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace sheet_txt = distributor_texts;

// One entry of the facility-type list: the label (the same in both
// languages) and the value sent.
struct FacilityTypeChoice {
  // Held by address, which works because the texts are namespace-level objects that outlive any
  // sheet.
  const Bilingual* label;
  // A null-terminated UTF-16 literal; QString::fromUtf16 reads up to its terminator when the type
  // box is filled.
  const char16_t* value;
};
// The order is part of the behaviour: the type box's index goes unchanged to sections_, so entry 0
// needs the clinic section and entry 1 the hospital section. A new entry needs a section added at
// the same position.
const FacilityTypeChoice kFacilityTypes[] = {
    {&sheet_txt::clinicTypeClinic, u"clinic"},
    {&sheet_txt::clinicTypeHospital, u"hospital"},
};

// The caption is a separate label with no buddy link to the field, so the label text is also set
// as the accessible name. `parent` decides where the caption goes too, as labelledField() reads it
// back from the field.
QLineEdit* onboardingField(const QString& objectName, const QString& label, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(42);
  return field;
}

// A multi-line field two lines high.
QPlainTextEdit* onboardingTextArea(const QString& objectName, const QString& label,
                                   QWidget* parent) {
  auto* area = new QPlainTextEdit(parent);
  area->setObjectName(objectName);
  area->setAccessibleName(label);
  // Tab moves on to the next field; by default a QPlainTextEdit would insert a tab character and
  // hold the focus.
  area->setTabChangesFocus(true);
  // With a line spacing of 17 pixels this gives 17 * 2 + 28 = 62. It is worked out once from the
  // font at this moment, so the height does not follow a later font change; longer text scrolls
  // inside the field.
  area->setFixedHeight(area->fontMetrics().lineSpacing() * 2 + 28);
  return area;
}

// Numbers and phone numbers read left to right in both languages.
void leftToRightField(QLineEdit* field, Qt::InputMethodHints hints) {
  // Hints steer on-screen keyboards but do not filter what a physical keyboard types, so form()
  // can still return letters for the experience or the fee.
  field->setInputMethodHints(hints);
  field->setLayoutDirection(Qt::LeftToRight);
}

// The labels read the same in both languages; they still start where the
// form's lines start (the right in Arabic).
void startOfLine(QLabel* label) {
  // An English label keeps its star at its end inside an Arabic form.
  if (!label->text().isRightToLeft()) label->setLayoutDirection(Qt::LeftToRight);
  // Aligned by the interface language and not by the direction set above, so an English caption in
  // an Arabic form still lines up with its neighbours.
  label->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);
}

// `label` above `field`, as a column.
QVBoxLayout* labelledField(const QString& label, QWidget* field) {
  // The column has no parent yet; it gets one when the caller adds it to another layout with
  // addLayout().
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  auto* caption = new QLabel(label, field->parentWidget());
  // The field must have its object name by now: "supplierNameField" gives its caption the name
  // "supplierNameFieldLabel".
  caption->setObjectName(field->objectName() + u"Label"_s);
  caption->setWordWrap(true);
  // Reads the label's text to choose a direction, so it has to run after the text is set.
  startOfLine(caption);
  applyTextStyle(caption, TextRole::labelLarge);
  column->addWidget(caption);
  column->addWidget(field);
  return column;
}

// Two labelled fields side by side.
QHBoxLayout* fieldPair(const QString& firstLabel, QWidget* first, const QString& secondLabel,
                       QWidget* second) {
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  // Equal stretch factors share the row's width evenly between the two columns, whatever the
  // length of their captions.
  row->addLayout(labelledField(firstLabel, first), 1);
  row->addLayout(labelledField(secondLabel, second), 1);
  return row;
}

// A divider, then a bold heading.
void sectionHeading(QVBoxLayout* column, const QString& objectName, const QString& text,
                    QWidget* parent) {
  auto* divider = new QFrame(parent);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  // The outline colour is written into the style sheet as a fixed value, so the divider keeps the
  // theme the sheet was built with.
  divider->setStyleSheet(
      u"background: %1; border: none;"_s.arg(currentTheme().colors.faintOutline.name()));
  column->addSpacing(4);
  column->addWidget(divider);
  auto* heading = new QLabel(text, parent);
  heading->setObjectName(objectName);
  heading->setWordWrap(true);
  startOfLine(heading);
  heading->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(heading, currentTheme().colors.primary);
  column->addWidget(heading);
}

// A section of the clinic form's lower part: a plain column.
QWidget* sectionPage(QVBoxLayout*& column) {
  // The page starts without a parent and is handed to sections_->addSection() once filled.
  // `column` is an output: the caller passes a null pointer and gets back the layout to put its
  // fields in. The zero margins keep the section's fields flush with those above it.
  auto* page = new QWidget;
  column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  return page;
}

// The onboarding runs in a frame of its own, so the sheet may close while it
// runs; the sheet closes when the notifier kept it and is still shown.
QCoro::Task<> sendSupplierOnboarding(QPointer<DistributorNotifier> notifier,
                                     QPointer<SupplierOnboardingSheet> sheet, Json payload) {
  // Both pointers are weak, and the coroutine's frame holds them together with its own payload.
  // Without a notifier there is nothing to call, and the sheet is left as it is.
  if (!notifier) co_return;
  const bool kept = co_await notifier->onboardSupplier(std::move(payload));
  // The sheet is tested only after the await because the user can dismiss it in the meantime; its
  // QPointer is null once the sheet is destroyed. When `kept` is false the sheet is left open with
  // its fields untouched.
  if (kept && sheet) BottomSheet::closeWith(sheet.data(), true);
}

// Works like sendSupplierOnboarding(), with the clinic sheet's type and the notifier's
// onboardClinic().
QCoro::Task<> sendClinicOnboarding(QPointer<DistributorNotifier> notifier,
                                   QPointer<ClinicOnboardingSheet> sheet, Json payload) {
  if (!notifier) co_return;
  const bool kept = co_await notifier->onboardClinic(std::move(payload));
  if (kept && sheet) BottomSheet::closeWith(sheet.data(), true);
}

}  // namespace

// --- SupplierOnboardingSheet ------------------------------------------------------------

SupplierOnboardingSheet::SupplierOnboardingSheet(DistributorNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"supplierOnboardingSheet"_s);
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  // The card supplies the icon and title; the fields below are appended to the column it returns,
  // so the order of these statements is the order on screen.
  QVBoxLayout* column = buildCard(
      {u"storefront"_s, theme.colors.primary, sheet_txt::supplierSheetTitle.pick(arabic), {}});

  const QString nameLabel = sheet_txt::supplierNameField.pick(arabic);
  name_ = onboardingField(u"supplierNameField"_s, nameLabel, this);
  column->addLayout(labelledField(nameLabel, name_));
  const QString contactLabel = sheet_txt::supplierContactField.pick(arabic);
  contact_ = onboardingField(u"supplierContactField"_s, contactLabel, this);
  column->addLayout(labelledField(contactLabel, contact_));
  const QString phoneLabel = sheet_txt::supplierPhoneField.pick(arabic);
  phone_ = onboardingField(u"supplierPhoneField"_s, phoneLabel, this);
  // Only the phone is forced left to right; the name and contact fields keep the form's direction
  // because they can hold Arabic text.
  leftToRightField(phone_, Qt::ImhDialableCharactersOnly);
  column->addLayout(labelledField(phoneLabel, phone_));
  column->addSpacing(8);

  submit_ = new SheetActionButton(u"verified_user"_s, sheet_txt::supplierSubmit.pick(arabic),
                                  theme.colors.primary, theme.colors.onPrimary, this);
  submit_->setObjectName(u"supplierSubmit"_s);
  connect(submit_, &QPushButton::clicked, this, &SupplierOnboardingSheet::submit);
  column->addWidget(submit_);

  // `this` is the receiver, so Qt drops the connection when the sheet is destroyed, even though
  // the notifier lives on.
  connect(&notifier, &DistributorNotifier::stateChanged, this, &SupplierOnboardingSheet::follow);
  // The signal reports later changes only. This first call covers a sheet opened while a
  // submission is already running, and it needs submit_ to exist.
  follow(notifier.state());
}

// isSubmitting belongs to the notifier and not to this sheet, so a submission started elsewhere
// makes this button busy as well.
void SupplierOnboardingSheet::follow(const DistributorState& state) {
  submit_->setBusy(state.isSubmitting);
}

// Tests the notifier's state itself and does not rely on the button being disabled, so a second
// call during a submission returns before any payload is built.
void SupplierOnboardingSheet::submit() {
  if (!notifier_ || notifier_->state().isSubmitting) return;
  std::optional<Json> payload =
      supplierOnboardingPayload(name_->text(), contact_->text(), phone_->text());
  // No payload means the input was not accepted. The sheet stays open without a message, unlike
  // the clinic form, which shows one.
  if (!payload) return;
  // `this` turns into a QPointer in the call, so the running task does not keep the sheet alive.
  // The payload is moved, so `payload` must not be read after this line.
  fireAndForget(sendSupplierOnboarding(notifier_, this, std::move(*payload)));
}

// --- ClinicOnboardingSheet --------------------------------------------------------------

ClinicOnboardingSheet::ClinicOnboardingSheet(DistributorNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"clinicOnboardingSheet"_s);
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* column = buildCard(
      {u"add_business"_s, theme.colors.primary, sheet_txt::clinicSheetTitle.pick(arabic), {}});
  // Fixes the language for the whole constructor, so every caption and accessible name comes out
  // in the same one.
  const auto label = [arabic](const Bilingual& text) { return text.pick(arabic); };

  name_ = onboardingField(u"clinicNameField"_s, label(sheet_txt::clinicNameField), this);
  column->addLayout(labelledField(label(sheet_txt::clinicNameField), name_));
  phone_ = onboardingField(u"clinicPhoneField"_s, label(sheet_txt::clinicPhoneField), this);
  leftToRightField(phone_, Qt::ImhDialableCharactersOnly);
  subdomain_ =
      onboardingField(u"clinicSubdomainField"_s, label(sheet_txt::clinicSubdomainField), this);
  // Left to right like the phone, but without an input hint, since a subdomain takes letters as
  // well.
  subdomain_->setLayoutDirection(Qt::LeftToRight);
  column->addLayout(fieldPair(label(sheet_txt::clinicPhoneField), phone_,
                              label(sheet_txt::clinicSubdomainField), subdomain_));

  type_ = new QComboBox(this);
  type_->setObjectName(u"clinicTypeBox"_s);
  type_->setAccessibleName(label(sheet_txt::clinicTypeField));
  type_->setMinimumHeight(42);
  // The second argument is stored as the item's data, which is what form() reads; the translated
  // label is for display only.
  for (const FacilityTypeChoice& choice : kFacilityTypes)
    type_->addItem(label(*choice.label), QString::fromUtf16(choice.value));
  column->addLayout(labelledField(label(sheet_txt::clinicTypeField), type_));
  address_ =
      onboardingTextArea(u"clinicAddressField"_s, label(sheet_txt::clinicAddressField), this);
  column->addLayout(labelledField(label(sheet_txt::clinicAddressField), address_));

  // Holds the part of the form that depends on the type; the fields above it are shared by both
  // types.
  sections_ = new AnimatedSectionStack(this);
  sections_->setObjectName(u"clinicSections"_s);

  // The clinic's first doctor and, optionally, its receptionist.
  QVBoxLayout* doctor = nullptr;
  // The fields below take clinicPage as their parent, so they are shown and hidden together with
  // the section.
  QWidget* clinicPage = sectionPage(doctor);
  clinicPage->setObjectName(u"clinicSection"_s);
  sectionHeading(doctor, u"doctorHeading"_s, label(sheet_txt::doctorHeading), clinicPage);
  doctorFirstName_ =
      onboardingField(u"docFirstNameField"_s, label(sheet_txt::doctorFirstNameField), clinicPage);
  doctorLastName_ =
      onboardingField(u"docLastNameField"_s, label(sheet_txt::doctorLastNameField), clinicPage);
  doctor->addLayout(fieldPair(label(sheet_txt::doctorFirstNameField), doctorFirstName_,
                              label(sheet_txt::doctorLastNameField), doctorLastName_));
  specialization_ = new QComboBox(clinicPage);
  specialization_->setObjectName(u"specializationBox"_s);
  specialization_->setAccessibleName(label(sheet_txt::specializationField));
  specialization_->setMinimumHeight(42);
  // Label and value are stored separately here too, so rewording a label leaves the value sent
  // unchanged.
  for (const OnboardingChoice& choice : onboardingSpecializations())
    specialization_->addItem(QString::fromUtf8(choice.label), QString::fromUtf8(choice.value));
  doctor->addLayout(labelledField(label(sheet_txt::specializationField), specialization_));
  experience_ =
      onboardingField(u"experienceField"_s, label(sheet_txt::experienceField), clinicPage);
  leftToRightField(experience_, Qt::ImhDigitsOnly);
  fee_ = onboardingField(u"feeField"_s, label(sheet_txt::feeField), clinicPage);
  leftToRightField(fee_, Qt::ImhFormattedNumbersOnly);
  doctor->addLayout(
      fieldPair(label(sheet_txt::experienceField), experience_, label(sheet_txt::feeField), fee_));
  bio_ = onboardingTextArea(u"bioField"_s, label(sheet_txt::bioField), clinicPage);
  doctor->addLayout(labelledField(label(sheet_txt::bioField), bio_));
  sectionHeading(doctor, u"receptionistHeading"_s, label(sheet_txt::receptionistHeading),
                 clinicPage);
  receptionistFirstName_ = onboardingField(
      u"recFirstNameField"_s, label(sheet_txt::receptionistFirstNameField), clinicPage);
  receptionistUsername_ = onboardingField(u"recUsernameField"_s,
                                          label(sheet_txt::receptionistUsernameField), clinicPage);
  receptionistUsername_->setLayoutDirection(Qt::LeftToRight);
  doctor->addLayout(fieldPair(label(sheet_txt::receptionistFirstNameField), receptionistFirstName_,
                              label(sheet_txt::receptionistUsernameField), receptionistUsername_));
  receptionistPassword_ = onboardingField(u"recPasswordField"_s,
                                          label(sheet_txt::receptionistPasswordField), clinicPage);
  // Masks the display only: text() still returns the typed characters, which form() passes on.
  receptionistPassword_->setEchoMode(QLineEdit::Password);
  receptionistPassword_->setLayoutDirection(Qt::LeftToRight);
  doctor->addLayout(
      labelledField(label(sheet_txt::receptionistPasswordField), receptionistPassword_));
  // Added first, so that it matches entry 0 of kFacilityTypes.
  sections_->addSection(clinicPage);

  // A hospital's director.
  QVBoxLayout* hospital = nullptr;
  QWidget* hospitalPage = sectionPage(hospital);
  hospitalPage->setObjectName(u"hospitalSection"_s);
  sectionHeading(hospital, u"hospitalHeading"_s, label(sheet_txt::hospitalHeading), hospitalPage);
  directorName_ =
      onboardingField(u"directorNameField"_s, label(sheet_txt::directorNameField), hospitalPage);
  hospital->addLayout(labelledField(label(sheet_txt::directorNameField), directorName_));
  sections_->addSection(hospitalPage);
  column->addWidget(sections_);
  // Connected after the box is filled and both sections are added. The first addItem() already
  // moves the current index from -1 to 0, and that change would otherwise reach the stack as well.
  connect(type_, &QComboBox::currentIndexChanged, sections_,
          &AnimatedSectionStack::setCurrentIndex);
  column->addSpacing(8);

  submit_ = new SheetActionButton(u"cloud_upload"_s, label(sheet_txt::clinicSubmit),
                                  theme.colors.primary, theme.colors.onPrimary, this);
  submit_->setObjectName(u"clinicSubmit"_s);
  connect(submit_, &QPushButton::clicked, this, &ClinicOnboardingSheet::submit);
  column->addWidget(submit_);
  // The shorter hospital form keeps its spacing in the tall sheet.
  column->addStretch(1);

  connect(&notifier, &DistributorNotifier::stateChanged, this, &ClinicOnboardingSheet::follow);
  follow(notifier.state());
}

// Reads the fields of both sections whichever is showing, and neither trims nor checks them; that
// is left to clinicOnboardingPayload(). The designated initializers must keep the order in which
// ClinicOnboardingForm declares its members, or this does not compile.
ClinicOnboardingForm ClinicOnboardingSheet::form() const {
  return {.name = name_->text(),
          .phone = phone_->text(),
          .facilityType = type_->currentData().toString(),
          .subdomain = subdomain_->text(),
          .address = address_->toPlainText(),
          .doctorFirstName = doctorFirstName_->text(),
          .doctorLastName = doctorLastName_->text(),
          .specialization = specialization_->currentData().toString(),
          .experienceYears = experience_->text(),
          .consultationFee = fee_->text(),
          .bio = bio_->toPlainText(),
          .receptionistFirstName = receptionistFirstName_->text(),
          .receptionistUsername = receptionistUsername_->text(),
          .receptionistPassword = receptionistPassword_->text(),
          .directorName = directorName_->text()};
}

void ClinicOnboardingSheet::follow(const DistributorState& state) {
  submit_->setBusy(state.isSubmitting);
}

void ClinicOnboardingSheet::submit() {
  // Comes before the form is checked, so a press during a running submission does not raise the
  // incomplete-form message.
  if (!notifier_ || notifier_->state().isSubmitting) return;
  std::optional<Json> payload = clinicOnboardingPayload(form());
  if (!payload) {
    // The language is looked up again here, at the time of the press.
    showErrorMessage(this, sheet_txt::clinicFormIncomplete.pick(isArabic()));
    return;
  }
  fireAndForget(sendClinicOnboarding(notifier_, this, std::move(*payload)));
}

BottomSheet* openSupplierOnboardingSheet(QWidget* context, DistributorNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  // The sheet is created without a parent and handed to BottomSheet::open(), which shows it in
  // `context`.
  return BottomSheet::open(context, new SupplierOnboardingSheet(notifier), options);
}

BottomSheet* openClinicOnboardingSheet(QWidget* context, DistributorNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  // In a window 800 pixels high this gives 720. The supplier sheet, with three fields, leaves the
  // factor at its default.
  options.heightFactor = 0.9;
  return BottomSheet::open(context, new ClinicOnboardingSheet(notifier), options);
}

}  // namespace hc
