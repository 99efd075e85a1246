/*
 * Builds the vitals entry sheet from two static tables, one of input fields and one of modules,
 * and posts what was typed for a single appointment. A module decides which field groups are
 * shown, and the same group test picks the keys of the request body, so the form and the payload
 * stay in step. The constructor creates the widgets and registers each line edit under its payload
 * key; vitalsBody() reads them back through that map. Saving runs as a coroutine that holds the
 * sheet by a guarded pointer, because the sheet can be gone before the reply arrives. A booking
 * that is still local to this device locks saving for the life of the sheet.
 */
#include "features/reception/ui/vitals_panel_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/data/front_desk_rows.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kVitalsGreen(0x16, 0xC6, 0x0C);

// The unit in which fields are shown and sent: a field belongs to one group, and
// vitalsModuleShows() maps a module to its groups.
enum class VitalsGroup { bloodPressure, growth, temperature, glucose };

// Only chooses the input method hint of a field. It is no validator, so vitalsBody() can still
// meet text that is not a number.
enum class VitalsKeyboard { whole, decimal };

// One row of the form's table. `hint` is placeholder text and is not sent, while `initial` is real
// text in the edit and goes into the body even when nobody touches the field.
struct VitalsField {
  VitalsGroup group;
  const char* key;  // the payload key and the field's object name after "vitals_"
  Bilingual label;
  const char* hint;
  VitalsKeyboard keyboard;
  const char* initial;
};

// In table order: the body holds the keys in this order.
const std::vector<VitalsField>& vitalsFields() {
  // The keys are repeated as literals in the constructor's rows, so renaming one here means
  // renaming it there as well. With the initial values below, an untouched temperature module
  // already sends "temperature" as "37.0" and "spo2" as "98", but no "respiratory_rate".
  static const std::vector<VitalsField> fields{
      {VitalsGroup::bloodPressure,
       "systolic_bp",
       {u"الانقباضي (Systolic)"_s, u"Systolic BP (mmHg)"_s},
       "120",
       VitalsKeyboard::whole,
       ""},
      {VitalsGroup::bloodPressure,
       "diastolic_bp",
       {u"الانبساطي (Diastolic)"_s, u"Diastolic BP (mmHg)"_s},
       "80",
       VitalsKeyboard::whole,
       ""},
      {VitalsGroup::bloodPressure,
       "pulse_rate",
       {u"معدل النبض (Pulse / HR)"_s, u"Pulse Rate (BPM)"_s},
       "75",
       VitalsKeyboard::whole,
       ""},
      {VitalsGroup::growth,
       "weight_kg",
       {u"الوزن (كجم)"_s, u"Weight (kg)"_s},
       "12.5",
       VitalsKeyboard::decimal,
       ""},
      {VitalsGroup::growth,
       "height_cm",
       {u"الطول (سم)"_s, u"Height (cm)"_s},
       "90.0",
       VitalsKeyboard::decimal,
       ""},
      {VitalsGroup::growth,
       "head_circumference_cm",
       {u"محيط الرأس للأطفال (سم)"_s, u"Head Circ (cm)"_s},
       "46.0",
       VitalsKeyboard::decimal,
       ""},
      {VitalsGroup::growth,
       "age_months",
       {u"العمر بالأشهر (الأطفال)"_s, u"Age (Months)"_s},
       "18",
       VitalsKeyboard::whole,
       ""},
      {VitalsGroup::temperature,
       "temperature",
       {u"الحرارة (°C)"_s, u"Temperature (°C)"_s},
       "37.0",
       VitalsKeyboard::decimal,
       "37.0"},
      {VitalsGroup::temperature,
       "spo2",
       {u"تشبع الأكسجين (% SpO2)"_s, u"Oxygen Saturation (%)"_s},
       "98",
       VitalsKeyboard::whole,
       "98"},
      {VitalsGroup::temperature,
       "respiratory_rate",
       {u"معدل التنفس (Respiratory Rate)"_s, u"Respiratory Rate (RPM)"_s},
       "20",
       VitalsKeyboard::whole,
       ""},
      {VitalsGroup::glucose,
       "blood_glucose",
       {u"سكر الدم (mg/dL)"_s, u"Blood Glucose (mg/dL)"_s},
       "110",
       VitalsKeyboard::decimal,
       ""},
  };
  return fields;
}

// What a module looks like and how it is addressed: openers may pass `name` or `key`, while `key`
// alone is what the server receives as "module_type".
struct VitalsModuleEntry {
  VitalsModuleType type;
  const char* name;  // the type's own name, as openers pass it
  const char* key;
  Bilingual title;
  const char* icon;
  QColor accent;
};

// The comprehensive entry has to stay last, because vitalsModuleEntry() falls back to the last
// element.
const std::vector<VitalsModuleEntry>& vitalsModules() {
  static const std::vector<VitalsModuleEntry> modules{
      {VitalsModuleType::bpPulse,
       "bpPulse",
       "bp_pulse",
       {u"ضغط الدم والنبض"_s, u"Blood Pressure & Heart Rate"_s},
       "speed",
       QColor(0x38, 0xBD, 0xF8)},
      {VitalsModuleType::bodyMetrics,
       "bodyMetrics",
       "body_metrics",
       {u"الوزن والطول ومحيط الرأس (الأطفال)"_s, u"Growth, Weight, Height & HC"_s},
       "child_care",
       QColor(0x16, 0xC6, 0x0C)},
      {VitalsModuleType::tempRespiratory,
       "tempRespiratory",
       "temp_respiratory",
       {u"الحرارة والأكسجين والتنفس"_s, u"Temperature, SpO2 & Resp"_s},
       "thermostat",
       QColor(0xFF, 0xB3, 0x00)},
      {VitalsModuleType::bloodGlucose,
       "bloodGlucose",
       "glucose",
       {u"السكر في الدم (RBS)"_s, u"Blood Glucose"_s},
       "water_drop",
       QColor(0xB7, 0x1C, 0x1C)},
      {VitalsModuleType::comprehensive,
       "comprehensive",
       "all",
       {u"العلامات الحيوية الشاملة"_s, u"Complete Vitals Panel"_s},
       "monitor_heart",
       QColor(0x00, 0x88, 0xFE)},
  };
  return modules;
}

// Linear search by type; a type without a row gets the last entry, so the caller can rely on a
// valid reference into the static table.
const VitalsModuleEntry& vitalsModuleEntry(VitalsModuleType type) {
  for (const VitalsModuleEntry& entry : vitalsModules()) {
    if (entry.type == type) return entry;
  }
  return vitalsModules().back();
}

// Used both to lay out the form and to build the body. For example, bodyMetrics accepts growth and
// rejects glucose, while comprehensive accepts all groups. There is no default case, which lets a
// compiler warn when a new module type is not handled here.
bool vitalsModuleShows(VitalsModuleType module, VitalsGroup group) {
  switch (module) {
    case VitalsModuleType::bpPulse: return group == VitalsGroup::bloodPressure;
    case VitalsModuleType::bodyMetrics: return group == VitalsGroup::growth;
    case VitalsModuleType::tempRespiratory: return group == VitalsGroup::temperature;
    case VitalsModuleType::bloodGlucose: return group == VitalsGroup::glucose;
    case VitalsModuleType::comprehensive: return true;
  }
  return false;
}

struct VitalsTexts {
  Bilingual glucoseType{u"النوع"_s, u"Type"_s};
  Bilingual random{u"عشوائي"_s, u"Random"_s};
  Bilingual fasting{u"صائم"_s, u"Fasting"_s};
  Bilingual postprandial{u"بعد الأكل"_s, u"Postprandial"_s};
  Bilingual save{u"حفظ وتحديث ملف المريض"_s, u"SAVE VITALS TO CHART"_s};
  Bilingual awaitsSync{
      u"بانتظار المزامنة: حُجز هذا الموعد على هذا الجهاز ولم يصل إلى الخادم بعد، فلا يمكن حفظ العلامات الحيوية له الآن."_s,
      u"Pending sync: this booking was made on this device and has not reached the server yet, "
      u"so its vitals cannot be saved now."_s};
  Bilingual saved{u"✅ تم حفظ العلامات الحيوية وتحديث ملف الطبيب فورياً!"_s,
                  u"✅ Vitals saved and the doctor's chart updated at once!"_s};
  // A refusal without the server's own message.
  Bilingual failed{u"تعذر حفظ العلامات الحيوية"_s, u"Failed to save vitals"_s};
};

// Built on the first call and then shared, so the references handed out stay valid while the
// program runs.
const VitalsTexts& vitalsTexts() {
  static const VitalsTexts texts;
  return texts;
}

}  // namespace

QString vitalsModuleKey(VitalsModuleType module) {
  return QString::fromLatin1(vitalsModuleEntry(module).key);
}

// Exact, case-sensitive match on either spelling: "bloodGlucose" and "glucose" both give
// bloodGlucose, whereas "Glucose" or an empty text gives comprehensive.
VitalsModuleType vitalsModuleFromText(const QString& text) {
  for (const VitalsModuleEntry& entry : vitalsModules()) {
    if (text == QLatin1String(entry.name) || text == QLatin1String(entry.key)) return entry.type;
  }
  return VitalsModuleType::comprehensive;
}

VitalsPanelSheet::VitalsPanelSheet(qint64 appointmentId, const QString& patientName,
                                   VitalsModuleType module, std::function<void()> onSaved,
                                   Dependencies deps, QWidget* parent)
    : SheetCard(isArabicUi(), parent),
      appointmentId_(appointmentId),
      module_(module),
      onSaved_(std::move(onSaved)),
      deps_(std::move(deps)) {
  setObjectName(u"vitalsPanelSheet"_s);
  // Must come before the local booking test below, which already calls the repository. The
  // resolved pointer is kept in deps_, so submitVitalsModule() uses the same one.
  if (!deps_.repository) deps_.repository = serviceLocator().get<ReceptionRepository>();
  const ReceptionNotifier* desk = deps_.desk ? deps_.desk : receptionProvider().peek();
  // Three places can reveal a local booking: the repository's cache, the desk's current rows and
  // its waiting rows. The desk may be null here, in which case the cache alone decides. The answer
  // is taken once, so a sheet opened before the sync stays locked until it is opened again.
  awaitsSync_ = deps_.repository->isCachedLocalBooking(appointmentId_) ||
                (desk && (holdsLocalBooking(desk->state().current, appointmentId_) ||
                          holdsLocalBooking(desk->state().waiting, appointmentId_)));

  const bool arabic = isArabic();
  const VitalsTexts& t = vitalsTexts();
  const VitalsModuleEntry& entry = vitalsModuleEntry(module_);
  QVBoxLayout* column = buildCard(
      {QString::fromLatin1(entry.icon), entry.accent, entry.title.pick(arabic), patientName});

  if (awaitsSync_) {
    auto* note = new QLabel(t.awaitsSync.pick(arabic), this);
    note->setObjectName(u"vitalsAwaitsSync"_s);
    note->setWordWrap(true);
    applyTextStyle(note, TextRole::bodyMedium, ColorRole::onSurface);
    const QColor amber(0xFF, 0x98, 0x00);
    note->setStyleSheet(
        u"#vitalsAwaitsSync { background: %1; border: 1px solid %2;"
        u" border-radius: 10px; padding: 10px; }"_s.arg(styleSheetColor(withOpacity(amber, 0.12)),
                                                        styleSheetColor(withOpacity(amber, 0.5))));
    column->addWidget(note);
  }

  // Makes the label and edit for one table row and stores the edit in fields_ under its payload
  // key, which is how vitalsBody() finds it later. The caller has to place the returned layout in
  // a row.
  const auto makeField = [&](const VitalsField& field) {
    auto* cell = new QVBoxLayout;
    cell->setSpacing(4);
    auto* label = new QLabel(field.label.pick(arabic), this);
    label->setObjectName(u"vitalsLabel_"_s + QLatin1String(field.key));
    applyTextStyle(label, TextRole::labelLarge, ColorRole::onSurface);
    cell->addWidget(label);
    auto* edit = new QLineEdit(QString::fromUtf8(field.initial), this);
    edit->setObjectName(u"vitals_"_s + QLatin1String(field.key));
    edit->setPlaceholderText(QString::fromLatin1(field.hint));
    edit->setAccessibleName(field.label.pick(arabic));
    edit->setMinimumHeight(42);
    edit->setInputMethodHints(
        field.keyboard == VitalsKeyboard::whole ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    cell->addWidget(edit);
    fields_[field.key] = edit;
    return cell;
  };
  // Compares the characters, not the pointers. An unknown key yields the first field, which would
  // show systolic pressure twice and replace its entry in fields_, so the literals passed to
  // addRow must match the table.
  const auto fieldOf = [](const char* key) -> const VitalsField& {
    for (const VitalsField& field : vitalsFields()) {
      if (std::string_view(field.key) == key) return field;
    }
    return vitalsFields().front();
  };
  // Rows of one or two fields; `stretch` gives each column's share.
  const auto addRow = [&](std::initializer_list<const char*> keys) {
    auto* row = new QGridLayout;
    row->setHorizontalSpacing(12);
    int at = 0;
    for (const char* key : keys) {
      row->addLayout(makeField(fieldOf(key)), 0, at);
      // Equal stretch lets two fields share the row evenly, and a single field takes the full
      // width.
      row->setColumnStretch(at, 1);
      ++at;
    }
    column->addLayout(row);
  };

  if (vitalsModuleShows(module_, VitalsGroup::bloodPressure)) {
    addRow({"systolic_bp", "diastolic_bp"});
    addRow({"pulse_rate"});
  }
  if (vitalsModuleShows(module_, VitalsGroup::growth)) {
    addRow({"weight_kg", "height_cm"});
    addRow({"head_circumference_cm", "age_months"});
  }
  if (vitalsModuleShows(module_, VitalsGroup::temperature)) {
    addRow({"temperature", "spo2"});
    addRow({"respiratory_rate"});
  }
  if (vitalsModuleShows(module_, VitalsGroup::glucose)) {
    // Laid out by hand instead of through addRow, because the second cell is a combo box that has
    // no row in the field table.
    auto* row = new QGridLayout;
    row->setHorizontalSpacing(12);
    row->addLayout(makeField(fieldOf("blood_glucose")), 0, 0);
    auto* typeCell = new QVBoxLayout;
    typeCell->setSpacing(4);
    auto* typeLabel = new QLabel(t.glucoseType.pick(arabic), this);
    typeLabel->setObjectName(u"vitalsLabel_glucose_type"_s);
    applyTextStyle(typeLabel, TextRole::labelLarge, ColorRole::onSurface);
    typeCell->addWidget(typeLabel);
    glucoseType_ = new QComboBox(this);
    glucoseType_->setObjectName(u"vitals_glucose_type"_s);
    glucoseType_->setAccessibleName(t.glucoseType.pick(arabic));
    glucoseType_->setMinimumHeight(42);
    // The visible label follows the language, but the item data is a fixed English word.
    // vitalsBody() sends the data, so the payload is the same in both languages.
    glucoseType_->addItem(t.random.pick(arabic), u"Random"_s);
    glucoseType_->addItem(t.fasting.pick(arabic), u"Fasting"_s);
    glucoseType_->addItem(t.postprandial.pick(arabic), u"Postprandial"_s);
    typeCell->addWidget(glucoseType_);
    row->addLayout(typeCell, 0, 1);
    // The value and its type share the width 3 to 2, so of 500 free pixels about 300 go to the
    // value.
    row->setColumnStretch(0, 3);
    row->setColumnStretch(1, 2);
    column->addLayout(row);
  }

  save_ =
      new SheetActionButton(u"check_circle"_s, t.save.pick(arabic), kVitalsGreen, Qt::white, this);
  save_->setObjectName(u"vitalsSave"_s);
  save_->setEnabled(!awaitsSync_);
  connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(submitVitalsModule()); });
  column->addWidget(save_);
}

// Walks the field table, not the widgets, so the order comes from the table and groups outside the
// module are skipped.
Json VitalsPanelSheet::vitalsBody() const {
  Json body = Json::object();
  body["module_type"] = toStd(vitalsModuleKey(module_));
  const auto textOf = [this](const char* key) -> QString {
    const auto found = fields_.find(key);
    // A key without an edit reads as empty text and is then left out like an empty field.
    return found == fields_.end() ? QString() : found->second->text();
  };
  for (const VitalsField& field : vitalsFields()) {
    if (!vitalsModuleShows(module_, field.group)) continue;
    const QString text = textOf(field.key);
    // Tested before trimming, which is why " 120 " is sent as "120" and a field of two blanks is
    // still sent, as "".
    if (text.isEmpty()) continue;
    body[field.key] = toStd(text.trimmed());
    // Sits behind the empty test so the type goes only together with a value: "110" with the
    // second choice gives "blood_glucose" "110" and "glucose_type" "Fasting". glucoseType_ is null
    // when the module has no glucose group.
    if (field.group == VitalsGroup::glucose && glucoseType_) {
      body["glucose_type"] = toStd(glucoseType_->currentData().toString());
    }
  }
  return body;
}

// Keeps the flag and the button together. On the way back the enabled state is derived from
// awaitsSync_ again, so ending a save cannot unlock a sheet that waits for the sync.
void VitalsPanelSheet::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
  if (!saving) save_->setEnabled(!awaitsSync_);
}

// Runs in three stages: lock the button, await the post, then report the outcome if the sheet is
// still there. A failure leaves the fields as they are and unlocks the button for another try.
QCoro::Task<> VitalsPanelSheet::submitVitalsModule() {
  // There is no suspension between this test and setSaving(true), so a second click during a save
  // returns here and sends nothing.
  if (saving_ || awaitsSync_) co_return;
  setSaving(true);
  QPointer<VitalsPanelSheet> self(this);
  // The coroutine holds its own shared pointer and copies of the id and language, so the request
  // does not depend on the sheet's members while it is suspended.
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  const qint64 appointmentId = appointmentId_;
  const bool arabic = isArabicCode(currentLanguageCode());
  std::exception_ptr failure;
  try {
    Json body = vitalsBody();
    QString fallback = vitalsTexts().failed.pick(arabic);
    co_await repository->saveVitals(appointmentId, std::move(body), std::move(fallback));
  } catch (...) {
    // The exception is carried out of the handler so that success and failure both pass the same
    // check for a closed sheet.
    failure = std::current_exception();
  }
  // The pointer has to be tested first, since stillShown() is a call on the sheet itself.
  if (!self || !stillShown()) co_return;
  if (failure) {
    showErrorMessage(this, netErrorMessage(failure, arabic));
    setSaving(false);
    Q_EMIT saveFinished(false);
    co_return;
  }
  // The confirmation goes to the window, as the sheet closes a few steps later.
  QWidget* window = this->window();
  showSuccessMessage(window, vitalsTexts().saved.pick(arabic));
  ReceptionNotifier* desk = deps_.desk ? deps_.desk : &receptionProvider().notifier();
  // Started but not awaited, so a slow refresh does not hold the sheet open.
  fireAndForget(desk->refreshAll());
  if (onSaved_) onSaved_();
  // The callback is the opener's code and may have destroyed the sheet; from here on members are
  // used again, so the pointer is tested once more.
  if (!self) co_return;
  setSaving(false);
  Q_EMIT saveFinished(true);
  BottomSheet::closeWith(this);
}

void openVitalsPanelSheet(QWidget* context, qint64 appointmentId, const QString& patientName,
                          VitalsModuleType module, std::function<void()> onSaved) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context,
                    new VitalsPanelSheet(appointmentId, patientName, module, std::move(onSaved)),
                    options);
}

// Unpacks the named arguments and forwards to the overload above; a module text that matches no
// table row opens the comprehensive sheet.
void openVitalsPanelSheet(QWidget* context, const DialogArguments& arguments) {
  openVitalsPanelSheet(
      context, arguments.integer(u"appointmentId"_s), arguments.text(u"patientName"_s),
      vitalsModuleFromText(arguments.text(u"module"_s)), arguments.callback(u"onSaved"_s));
}

}  // namespace hc
