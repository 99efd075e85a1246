/*
 * Collects six measurements and a note for the patient of one bed and passes them to the board to
 * be stored. A press on the save button goes through saveBedsideVitals() to readInputs(), which
 * either yields a complete round or shows an error and stops. The round then moves into the
 * coroutine runSave(), which waits for the board, shows the outcome and closes the sheet on
 * success. saving_ spans that wait and blocks a second save. Since the sheet or the board may be
 * gone by the time the wait ends, both are held there through guarded pointers.
 */
#include "features/inpatient/ui/bedside_vitals_sheet.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kVitalsTemperature{u"الحرارة (°C)"_s, u"Temp (°C)"_s};
const Bilingual kVitalsSpo2{u"الأكسجين (%)"_s, u"SpO2 (%)"_s};
const Bilingual kVitalsSystolic{u"الضغط الانقباضي"_s, u"Systolic BP"_s};
const Bilingual kVitalsDiastolic{u"الضغط الانبساطي"_s, u"Diastolic BP"_s};
const Bilingual kVitalsPulse{u"النبض (BPM)"_s, u"Pulse (BPM)"_s};
const Bilingual kVitalsResp{u"التنفس (RPM)"_s, u"Resp (RPM)"_s};
const Bilingual kVitalsNotes{u"ملاحظات التمريض والمتابعة"_s,
                             u"Nursing Observation / Progress Notes"_s};
// The placeholder takes the label of the field in the same language, filled in by readInputs().
const Bilingual kVitalsNotReal{
    u"قيمة «%1» لا تُقرأ رقماً (اكتب الكسر بنقطة، مثل 38.5)؛ لم يُحفظ شيء."_s,
    u"%1 does not read as a number (write a fraction with a point, e.g. 38.5); nothing was saved."_s};
const Bilingual kVitalsNotWhole{u"قيمة «%1» يجب أن تكون عدداً صحيحاً؛ لم يُحفظ شيء."_s,
                                u"%1 must be a whole number; nothing was saved."_s};

// Numbers as typed with digits and a point: "38,5" and "1,000" do not read.
QLocale vitalsLocale() {
  QLocale locale = QLocale::c();
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  return locale;
}

// The value of a measurement as typed, or none when it does not read.
std::optional<double> vitalsReal(const QString& text) {
  bool ok = false;
  const double value = vitalsLocale().toDouble(text.trimmed(), &ok);
  // The finite test is a second condition because text such as "inf" or "nan" could count as a
  // successful parse, yet is no measurement.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Surrounding blanks are dropped first. An empty field, "98.5" and a number too large for an int
// all give none.
std::optional<int> vitalsWhole(const QString& text) {
  bool ok = false;
  const int value = vitalsLocale().toInt(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

// A missing id and an id that isn't a whole number both come out as none, so callers have one case
// to handle. " 1042 " reads as 1042, while "P-1042" doesn't read.
std::optional<qint64> vitalsPatientNumber(const Bed& bed) {
  if (!bed.activePatientId) return std::nullopt;
  bool ok = false;
  const qint64 number = vitalsLocale().toLongLong(bed.activePatientId->trimmed(), &ok);
  if (!ok) return std::nullopt;
  return number;
}

const Bilingual& vitalsNoPatientText() {
  static const Bilingual text{
      u"لا يحمل مريض هذا السرير رقم مريض صالحاً؛ لا يمكن تسجيل علاماته الحيوية."_s,
      u"This bed's patient has no valid patient number; vitals cannot be recorded."_s};
  return text;
}

const Bilingual& BedsideVitalsSheet::saveText() {
  static const Bilingual text{u"حفظ السجل الحيوي"_s, u"SAVE BEDSIDE RECORD"_s};
  return text;
}

QString BedsideVitalsSheet::loggedText() {
  return u"⚡ Vitals logged to Inpatient chart successfully!"_s;
}

// The language is fixed when the sheet is built: labels are picked once here and later messages
// use isArabic(). The sheet works on its own copy of the bed, so a board reload while it is open
// doesn't change the patient being recorded.
BedsideVitalsSheet::BedsideVitalsSheet(IpdNotifier& board, Bed bed, bool arabic, QWidget* parent)
    : SheetCard(arabic, parent), board_(&board), bed_(std::move(bed)) {
  setObjectName(u"bedsideVitalsSheet"_s);
  const QString name = bed_.activePatientName.value_or(u"Patient"_s);
  QVBoxLayout* column = buildCard({.icon = u"monitor_heart"_s,
                                   .accent = successMessageColor(),
                                   .title = u"Bed bedside Vitals: "_s + name,
                                   .subtitle = QString()});
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(6);
  // The order is a contract with readInputs(), whose array of targets uses the same indexes.
  // Moving or adding a row here without changing that array would store a reading in the wrong
  // member.
  const struct {
    const Bilingual* label;
    const char* objectName;
    const char* start;
    bool fraction;
  } fields[] = {{&kVitalsTemperature, "vitalsTemperature", "37.0", true},
                {&kVitalsSpo2, "vitalsSpo2", "98", false},
                {&kVitalsSystolic, "vitalsSystolic", "120", false},
                {&kVitalsDiastolic, "vitalsDiastolic", "80", false},
                {&kVitalsPulse, "vitalsPulse", "75", false},
                {&kVitalsResp, "vitalsResp", "18", false}};
  for (int i = 0; i < 6; ++i) {
    const auto& field = fields[i];
    auto* label = new QLabel(field.label->pick(arabic), this);
    applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
    auto* edit = new QLineEdit(QString::fromLatin1(field.start), this);
    edit->setObjectName(QString::fromLatin1(field.objectName));
    edit->setAccessibleName(field.label->pick(arabic));
    // The hint suggests a keyboard and doesn't check the text; readInputs() does the checking.
    edit->setInputMethodHints(field.fraction ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // Two fields share a row, each label directly above its editor. Field 3 gives row 2 and column
    // 1, so its label is in grid row 2 and its editor in row 3.
    const int row = (i / 2) * 2;
    grid->addWidget(label, row, i % 2);
    grid->addWidget(edit, row + 1, i % 2);
    // The label pointer stays valid because it refers to a constant at namespace scope, not to the
    // local table.
    inputs_[i] = {field.label, edit, field.fraction};
  }
  column->addLayout(grid);
  auto* notesLabel = new QLabel(kVitalsNotes.pick(arabic), this);
  applyTextStyle(notesLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(notesLabel);
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(u"vitalsNotes"_s);
  notes_->setAccessibleName(kVitalsNotes.pick(arabic));
  // Lets the Tab key move on from the notes instead of typing a tab character into them.
  notes_->setTabChangesFocus(true);
  notes_->setFixedHeight(2 * notes_->fontMetrics().lineSpacing() + 24);
  column->addWidget(notes_);
  save_ = new SheetActionButton(u"check"_s, saveText().pick(arabic), successMessageColor(),
                                Qt::white, this);
  save_->setObjectName(u"vitalsSave"_s);
  connect(save_, &QPushButton::clicked, this, &BedsideVitalsSheet::saveBedsideVitals);
  column->addWidget(save_);
}

// Stops at the first problem, so one message is shown at a time. The patient number comes first,
// because without it no correction of the fields could help.
std::optional<BedsideVitals> BedsideVitalsSheet::readInputs() {
  const std::optional<qint64> patient = vitalsPatientNumber(bed_);
  if (!patient) {
    showErrorMessage(this, vitalsNoPatientText().pick(isArabic()));
    return std::nullopt;
  }
  BedsideVitals vitals;
  vitals.wardId = bed_.wardId;
  vitals.patientId = *patient;
  vitals.notes = notes_->toPlainText();
  // Targets by field index. Slot 0 is null because the temperature is a double and takes the other
  // branch, so field 0 must keep its fraction flag and the others must not have it.
  int* wholes[] = {
      nullptr,           &vitals.oxygenSaturation, &vitals.systolicBp, &vitals.diastolicBp,
      &vitals.pulseRate, &vitals.respRate};
  for (int i = 0; i < 6; ++i) {
    const Input& input = inputs_[i];
    const QString text = input.edit->text();
    bool read = false;
    if (input.fraction) {
      const std::optional<double> value = vitalsReal(text);
      if (value) vitals.temperature = *value;
      read = value.has_value();
    } else {
      const std::optional<int> value = vitalsWhole(text);
      if (value) *wholes[i] = *value;
      read = value.has_value();
    }
    if (!read) {
      const Bilingual& refusal = input.fraction ? kVitalsNotReal : kVitalsNotWhole;
      showErrorMessage(this, refusal.pick(isArabic()).arg(input.label->pick(isArabic())));
      // Focus and selection go to the refused field, so typing replaces its text at once.
      input.edit->setFocus();
      input.edit->selectAll();
      return std::nullopt;
    }
  }
  return vitals;
}

void BedsideVitalsSheet::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
}

void BedsideVitalsSheet::saveBedsideVitals() {
  // The flag is tested as well as the button, since this method is public and can be called
  // without a click.
  if (saving_ || !board_) return;
  std::optional<BedsideVitals> vitals = readInputs();
  if (!vitals) return;
  // The round is moved into the coroutine, which holds it by value, so it doesn't depend on this
  // function's locals after the first wait.
  fireAndForget(runSave(std::move(*vitals)));
}

QCoro::Task<> BedsideVitalsSheet::runSave(BedsideVitals vitals) {
  // Both pointers are locals of the coroutine. After the wait the members may no longer exist, so
  // self has to be tested before anything of the sheet is touched.
  QPointer<BedsideVitalsSheet> self(this);
  QPointer<IpdNotifier> board = board_;
  setSaving(true);
  bool logged = false;
  std::exception_ptr failure;
  try {
    logged = co_await board->logBedsideVitals(std::move(vitals));
  } catch (...) {
    // Kept for later so that success and failure share the steps below; the busy state is lifted
    // in either case.
    failure = std::current_exception();
  }
  if (!self) co_return;
  setSaving(false);
  // A sheet that exists but is no longer shown stops here: no message, no saveFinished, and the
  // board's messages are left in place.
  if (!stillShown()) co_return;
  const bool arabic = isArabic();
  if (failure) {
    showErrorMessage(this, netErrorMessage(failure, arabic));
  } else if (board) {
    const IpdBoardState& state = board->state();
    if (logged) {
      // A round only kept in the outbox is not yet on the chart: its own text.
      const std::optional<QString>& success = state.successMessage;
      // The board's text may be in either language, so it is compared with both.
      const bool queued = success && (*success == write_texts::queued.pick(true) ||
                                      *success == write_texts::queued.pick(false));
      showSuccessMessage(this, queued ? *success : loggedText(), kMessageDuration);
    } else {
      showErrorMessage(this, state.errorMessage.value_or(ipd_texts::vitalsRefused().pick(arabic)));
    }
    // Must follow the messages above, because state and success refer to the board's own data,
    // which this call clears.
    board->clearMessages();
  }
  Q_EMIT saveFinished(logged);
  // A queued round counts as logged and closes the sheet too. The check for an enclosing
  // BottomSheet allows the widget to be used outside one.
  if (logged && BottomSheet::of(this)) BottomSheet::closeWith(this, true);
}

BottomSheet* openBedsideVitalsSheet(QWidget* context, IpdNotifier& board, const Bed& bed) {
  SheetOptions options;
  // The sheet is created without a parent and passed to open(). Its language is the interface
  // language at this moment.
  options.transparent = true;
  options.scrollControlled = true;
  return BottomSheet::open(context, new BedsideVitalsSheet(board, bed, isArabicUi()), options);
}

}  // namespace hc
