/*
 * Builds the sheet that edits one patient record, checks the input and posts it as a single body.
 * The constructor stores one line edit per text key in fields_, and updateBody and validate find
 * the edits again by the same keys, so these strings must agree in all three places. A save
 * validates, raises saving_, awaits the repository and then reports, starts the refreshes and
 * closes, after testing that the dialog outlived the request. Of the two openers at the end, one
 * takes a finished record and the other first converts a variant map into one.
 */
#include "features/reception/ui/quick_patient_update_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kQuickUpdateBlue(0x00, 0x88, 0xFE);
const QColor kQuickUpdateRed(0xD3, 0x2F, 0x2F);
const QColor kQuickUpdateOrange(0xFB, 0x8C, 0x00);

// Each pair holds the Arabic text first and the English second. The captions are picked once, in
// the constructor, while the result messages are picked when a save runs.
struct QuickUpdateTexts {
  Bilingual title{u"تعديل بيانات وملف المريض"_s, u"Quick Patient Update"_s};
  Bilingual fullName{u"اسم المريض الكامل *"_s, u"Full Name *"_s};
  Bilingual phone{u"رقم الهاتف *"_s, u"Phone Number *"_s};
  Bilingual age{u"العمر"_s, u"Age"_s};
  Bilingual gender{u"الجنس"_s, u"Gender"_s};
  Bilingual male{u"ذكر"_s, u"Male"_s};
  Bilingual female{u"أنثى"_s, u"Female"_s};
  Bilingual governorate{u"المحافظة"_s, u"Governorate"_s};
  Bilingual nationalId{u"الرقم الوطني / الهوية"_s, u"National ID"_s};
  Bilingual address{u"العنوان بالتفصيل"_s, u"Home Address"_s};
  Bilingual alerts{u"التنبيهات السريرية والتحذيرات"_s, u"Clinical Alerts & Safety Flags"_s};
  Bilingual allergies{u"الحساسية الدوائية والغذائية"_s, u"Known Allergies"_s};
  Bilingual chronic{u"الأمراض المزمنة"_s, u"Chronic Conditions"_s};
  Bilingual notes{u"ملاحظات خاصة (إدارية / عيادية)"_s, u"Special Clinical Notes"_s};
  Bilingual save{u"حفظ وتحديث الملف فوراً"_s, u"SAVE PATIENT PROFILE"_s};
  // "Required" in both languages, as the desk's other forms say it.
  QString required = u"Required"_s;
  Bilingual saved{u"✅ تم تحديث بيانات وتنبيهات المريض بنجاح!"_s,
                  u"✅ Patient details and clinical alerts updated!"_s};
  Bilingual failed{u"فشل التحديث."_s, u"Failed to update."_s};
};

// A function-local static: the strings are built at the first call instead of at program start,
// and the reference stays valid for later callers.
const QuickUpdateTexts& quickUpdateTexts() {
  static const QuickUpdateTexts texts;
  return texts;
}

// The text keys of the body, in body order around "gender".
const std::vector<const char*>& quickUpdateTextKeys() {
  // "special_notes" is absent because it lives in notes_, a multi-line edit outside fields_. A key
  // added here also needs an addField call, since updateBody sends an empty string for a key it
  // cannot find.
  static const std::vector<const char*> keys{
      "full_name",   "phone",   "age",       "national_id",
      "governorate", "address", "allergies", "chronic_conditions"};
  return keys;
}

QLabel* quickUpdateLabel(const QString& objectName, const QString& text, QWidget* parent,
                         TextRole role = TextRole::labelLarge,
                         ColorRole colour = ColorRole::onSurface) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  applyTextStyle(label, role, colour);
  label->setWordWrap(true);
  return label;
}

// What a field starts with: none of the record's placeholders.
QString seedOf(const PatientRecord& patient, const char* key) {
  // The view makes == compare characters; comparing two const char* would compare addresses.
  const std::string_view k(key);
  if (k == "full_name") {
    const QString name = patient.fullName.trimmed();
    // The test runs on a trimmed copy, but the field receives the record's own text: " Unknown "
    // starts empty, while a real name keeps its outer blanks until updateBody trims them. The
    // comparison is case-sensitive.
    return name == u"Unknown"_s || name == u"Unknown Patient"_s ? QString() : patient.fullName;
  }
  if (k == "phone") {
    const QString phone = patient.phone.trimmed();
    return phone == u"N/A"_s || phone == u"MASKED"_s ? QString() : patient.phone;
  }
  // An absent age, 0 and a negative number all give an empty field; 34 gives "34".
  if (k == "age")
    return patient.age && *patient.age > 0 ? QString::number(*patient.age) : QString();
  if (k == "national_id") return patient.nationalId.value_or(QString());
  if (k == "governorate") return patient.governorate.value_or(QString());
  if (k == "address") return patient.address.value_or(QString());
  if (k == "allergies") return patient.allergies;
  if (k == "chronic_conditions") return patient.chronicConditions;
  return {};
}

// An opener's patient map (variants) as the JSON map patientFromJson reads.
Json quickUpdatePatientMap(const QVariantMap& source) {
  Json map = Json::object();
  for (auto it = source.cbegin(); it != source.cend(); ++it) {
    const QVariant& value = it.value();
    // Numbers stay JSON numbers, an invalid or null variant becomes JSON null, and other types go
    // through their text: the integer 34 becomes 34, the boolean true becomes "true".
    switch (value.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong: map[toStd(it.key())] = value.toLongLong(); break;
      case QMetaType::Double: map[toStd(it.key())] = value.toDouble(); break;
      default:
        map[toStd(it.key())] =
            value.isValid() && !value.isNull() ? Json(toStd(value.toString())) : Json();
    }
  }
  return map;
}

}  // namespace

// The record is read only while the form is built, so a later change to it does not reach an open
// sheet. The id is stored apart from the fields because the request is addressed with it.
QuickPatientUpdateDialog::QuickPatientUpdateDialog(const QString& patientId,
                                                   const PatientRecord& patient, Dependencies deps,
                                                   QWidget* parent)
    : SheetCard(isArabicUi(), parent), patientId_(patientId), deps_(std::move(deps)) {
  setObjectName(u"quickPatientUpdateDialog"_s);
  // The repository is settled here, while a missing desk or dashboard is looked up only when a
  // save starts.
  if (!deps_.repository) deps_.repository = serviceLocator().get<ReceptionRepository>();
  const QuickUpdateTexts& t = quickUpdateTexts();
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* column =
      buildCard({u"edit_note"_s, kQuickUpdateBlue, t.title.pick(arabic), QString()});

  // One captioned field; its "Required" line below when `error` is given.
  const auto addField = [&](QGridLayout* grid, int row, int at, const char* key,
                            const Bilingual& caption, const QString& icon, const QColor& tint,
                            QLabel** error, int span = 1) {
    const QString name = QString::fromLatin1(key);
    // A field takes three grid rows: caption at `row`, edit at `row` + 1, error line at `row` + 2.
    // From row 0 that is 0, 1 and 2, the same rows the gender box below fills by hand.
    grid->addWidget(quickUpdateLabel(u"quickUpdateLabel_"_s + name, caption.pick(arabic), this),
                    row, at, 1, span);
    auto* field = new QLineEdit(seedOf(patient, key), this);
    field->setObjectName(u"quickUpdate_"_s + name);
    field->setAccessibleName(caption.pick(arabic));
    field->setMinimumHeight(42);
    field->setClearButtonEnabled(false);
    if (!icon.isEmpty()) field->addAction(materialIcon(icon, tint), QLineEdit::LeadingPosition);
    grid->addWidget(field, row + 1, at, 1, span);
    // The map only points at the edit; the dialog owns it as its parent.
    fields_[key] = field;
    // Only a required field passes `error`. The label starts hidden, and validate toggles it
    // through the member set here.
    if (error) {
      *error = quickUpdateLabel(u"quickUpdateError_"_s + name, t.required, this,
                                TextRole::bodySmall, ColorRole::error);
      (*error)->hide();
      grid->addWidget(*error, row + 2, at, 1, span);
    }
    return field;
  };
  // Each line of the form gets a grid of its own with two equally wide columns; a field that needs
  // the full width passes a span of 2.
  const auto newGrid = [&] {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return grid;
  };

  QGridLayout* grid = newGrid();
  addField(grid, 0, 0, "full_name", t.fullName, u"person"_s, theme.colors.subdued, &nameError_, 2);

  grid = newGrid();
  QLineEdit* phone =
      addField(grid, 0, 0, "phone", t.phone, u"phone"_s, theme.colors.subdued, &phoneError_);
  // Hints advise an input method and do not filter what a keyboard types, so other characters can
  // still reach the body.
  phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // A phone number reads left to right even when the sheet is laid out for Arabic.
  phone->setLayoutDirection(Qt::LeftToRight);
  QLineEdit* age = addField(grid, 0, 1, "age", t.age, QString(), theme.colors.subdued, nullptr);
  age->setInputMethodHints(Qt::ImhDigitsOnly);

  grid = newGrid();
  grid->addWidget(quickUpdateLabel(u"quickUpdateLabel_gender"_s, t.gender.pick(arabic), this), 0,
                  0);
  gender_ = new QComboBox(this);
  gender_->setObjectName(u"quickUpdate_gender"_s);
  gender_->setAccessibleName(t.gender.pick(arabic));
  gender_->setMinimumHeight(42);
  // The item data carries the stored value and the text only its translation. The empty data of
  // "--" is what validate takes as no choice.
  gender_->addItem(u"--"_s, QString());
  gender_->addItem(t.male.pick(arabic), u"M"_s);
  gender_->addItem(t.female.pick(arabic), u"F"_s);
  // findData returns -1 for a value that is not listed: "F" selects index 2, "X" falls back to
  // index 0.
  const int chosen = gender_->findData(patient.gender);
  gender_->setCurrentIndex(patient.gender.isEmpty() || chosen < 0 ? 0 : chosen);
  grid->addWidget(gender_, 1, 0);
  genderError_ = quickUpdateLabel(u"quickUpdateError_gender"_s, t.required, this,
                                  TextRole::bodySmall, ColorRole::error);
  genderError_->hide();
  grid->addWidget(genderError_, 2, 0);
  addField(grid, 0, 1, "governorate", t.governorate, QString(), theme.colors.subdued, nullptr);

  grid = newGrid();
  addField(grid, 0, 0, "national_id", t.nationalId, u"badge"_s, theme.colors.subdued, nullptr, 2);
  grid = newGrid();
  addField(grid, 0, 0, "address", t.address, u"home"_s, theme.colors.subdued, nullptr, 2);

  auto* alerts = new QLabel(t.alerts.pick(arabic), this);
  alerts->setObjectName(u"quickUpdateAlertsHeading"_s);
  alerts->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(alerts, kQuickUpdateRed);
  column->addSpacing(6);
  column->addWidget(alerts);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  QPalette ruleColours = rule->palette();
  ruleColours.setColor(QPalette::WindowText, withOpacity(kQuickUpdateRed, 0.4));
  rule->setPalette(ruleColours);
  column->addWidget(rule);

  grid = newGrid();
  addField(grid, 0, 0, "allergies", t.allergies, u"warning"_s, kQuickUpdateRed, nullptr, 2);
  grid = newGrid();
  addField(grid, 0, 0, "chronic_conditions", t.chronic, u"favorite"_s, kQuickUpdateOrange, nullptr,
           2);

  column->addWidget(
      quickUpdateLabel(u"quickUpdateLabel_special_notes"_s, t.notes.pick(arabic), this));
  notes_ = new QPlainTextEdit(patient.specialNotes, this);
  notes_->setObjectName(u"quickUpdate_special_notes"_s);
  notes_->setAccessibleName(t.notes.pick(arabic));
  // Tab moves on to the save button instead of putting a tab character into the note.
  notes_->setTabChangesFocus(true);
  // Two text lines plus 24 pixels for the frame and margins: a line spacing of 18 gives 60.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 24);
  column->addWidget(notes_);

  save_ = new SheetActionButton(u"save"_s, t.save.pick(arabic), kQuickUpdateBlue, Qt::white, this);
  save_->setObjectName(u"quickUpdateSave"_s);
  connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(saveQuickPatientUpdate()); });
  column->addWidget(save_);
}

// Reads the widgets as they stand and checks nothing. An empty field is sent as an empty string,
// not left out.
Json QuickPatientUpdateDialog::updateBody() const {
  const auto textOf = [this](const char* key) {
    const auto found = fields_.find(key);
    return found == fields_.end() ? std::string() : toStd(found->second->text().trimmed());
  };
  Json body = Json::object();
  body["full_name"] = textOf("full_name");
  body["phone"] = textOf("phone");
  body["gender"] = toStd(gender_->currentData().toString());
  for (const char* key : quickUpdateTextKeys()) {
    // Both were written above, ahead of the gender; the loop adds the other six texts.
    if (std::string_view(key) == "full_name" || std::string_view(key) == "phone") continue;
    body[key] = textOf(key);
  }
  body["special_notes"] = toStd(notes_->toPlainText().trimmed());
  return body;
}

// All three error lines are set on each call, so a corrected field loses its line at the next
// press. Focus goes to the first gap only: with a blank name and no gender two lines show and the
// name gets the cursor. at() relies on the constructor having added both keys.
bool QuickPatientUpdateDialog::validate() {
  QLineEdit* name = fields_.at("full_name");
  QLineEdit* phone = fields_.at("phone");
  const bool nameMissing = name->text().trimmed().isEmpty();
  const bool phoneMissing = phone->text().trimmed().isEmpty();
  const bool genderMissing = gender_->currentData().toString().isEmpty();
  nameError_->setVisible(nameMissing);
  phoneError_->setVisible(phoneMissing);
  genderError_->setVisible(genderMissing);
  if (nameMissing) {
    name->setFocus(Qt::OtherFocusReason);
  } else if (phoneMissing) {
    phone->setFocus(Qt::OtherFocusReason);
  } else if (genderMissing) {
    gender_->setFocus(Qt::OtherFocusReason);
  }
  return !nameMissing && !phoneMissing && !genderMissing;
}

void QuickPatientUpdateDialog::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
}

QCoro::Task<> QuickPatientUpdateDialog::saveQuickPatientUpdate() {
  // A refused form leaves before setSaving, so there is no busy state to undo.
  if (saving_ || !validate()) co_return;
  setSaving(true);
  // The dialog, the desk and the dashboard may each be destroyed while the request runs; a
  // QPointer turns null then, where a plain pointer would dangle.
  QPointer<QuickPatientUpdateDialog> self(this);
  QPointer<ReceptionNotifier> desk = deps_.desk ? deps_.desk : &receptionProvider().notifier();
  QPointer<DoctorDashboardNotifier> dashboard =
      deps_.dashboard ? deps_.dashboard : doctorDashboardProvider().peek();
  // The copy lives in the coroutine's frame and keeps the repository alive until the request ends,
  // even if the dialog and its deps_ are gone.
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  // Fixed before the request, so the fallback text and the final message use one language even if
  // it is switched meanwhile.
  const bool arabic = isArabicCode(currentLanguageCode());
  std::exception_ptr failure;
  try {
    Json body = updateBody();
    QString fallback = quickUpdateTexts().failed.pick(arabic);
    co_await repository->postQuickPatientUpdate(patientId_, std::move(body), std::move(fallback));
  } catch (...) {
    // The error is kept for later so that the check on `self` comes first for both outcomes,
    // before any member is touched.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // Only the message depends on the sheet being shown; the busy state and the signal follow
    // either way.
    if (stillShown()) showErrorMessage(this, netErrorMessage(failure, arabic));
    setSaving(false);
    Q_EMIT saveFinished(false);
    co_return;
  }
  // Shown on the window because the sheet is about to close; the failure above is shown on the
  // sheet, which stays.
  if (stillShown()) showSuccessMessage(window(), quickUpdateTexts().saved.pick(arabic));
  // Neither reload is awaited, so a slow one does not hold the sheet open.
  if (desk) fireAndForget(desk->refreshAll());
  if (dashboard) fireAndForget(dashboard->loadDashboard());
  setSaving(false);
  Q_EMIT saveFinished(true);
  // A slot connected to saveFinished may have deleted the dialog, so `self` is tested once more.
  if (self && stillShown()) BottomSheet::closeWith(this);
}

void openQuickPatientUpdateDialog(QWidget* context, const PatientRecord& patient) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  options.heightFactor = 0.88;
  BottomSheet::open(context, new QuickPatientUpdateDialog(patient.patientId, patient), options);
}

void openQuickPatientUpdateDialog(QWidget* context, const DialogArguments& arguments) {
  PatientRecord patient = patientFromJson(quickUpdatePatientMap(arguments.map(u"patient"_s)));
  const QString id = arguments.text(u"patientId"_s);
  // An explicit id wins over the one inside the patient map; when the argument is empty, the map's
  // id stands.
  if (!id.isEmpty()) patient.patientId = id;
  openQuickPatientUpdateDialog(context, patient);
}

}  // namespace hc
