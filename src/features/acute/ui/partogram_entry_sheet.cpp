/*
 * Shows a form for one labour observation and sends it to the repository for the given admission.
 * The constructor builds five text readings and a liquor choice, form() collects their raw
 * contents, and partogramPayload turns these into a request body or a set of refusals. Refusals
 * stop the save and are shown at the fields. Otherwise a coroutine writes the entry, marks the
 * admission's list as out of date, and either closes the sheet or leaves it open with a message.
 * Since the sheet may disappear during the write, the coroutine holds only copies and a guarded
 * pointer.
 */
#include "features/acute/ui/partogram_entry_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/state/partogram_entries_provider.h"
#include "features/acute/ui/specialty_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kSavePink(0xD8, 0x1B, 0x60);

struct PartogramSheetTexts {
  Bilingual title{u"تسجيل ملاحظة مخاض حية"_s, u"Record Labor Observation"_s};
  Bilingual save{u"حفظ في المخطط"_s, u"SAVE TO PARTOGRAM"_s};
};

}  // namespace

// The language is read once here and kept in arabic_, so the captions, refusals and final message
// of one sheet agree.
PartogramEntrySheet::PartogramEntrySheet(qint64 admissionId, QWidget* parent)
    : QWidget(parent), admissionId_(admissionId), arabic_(isArabicUi()) {
  setObjectName(u"partogramEntrySheet"_s);
  static const PartogramSheetTexts t;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);
  auto* title = new QLabel(t.title.pick(arabic_), this);
  title->setObjectName(u"partogramSheetTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  column->addWidget(title);

  const auto cell = [this](const QString& caption, QWidget* field, QLabel* refusal) {
    return captionedField(this, caption, field, refusal);
  };
  const auto pair = [column](QVBoxLayout* first, QVBoxLayout* second) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addLayout(first, 1);
    row->addLayout(second, 1);
    column->addLayout(row);
  };
  // Empty fields show the usual readings as placeholders and record nothing.
  const PartogramForm& usual = partogramPlaceholders();
  // Builds one reading and adds it to fields_, the list later matched against the refusals; a
  // reading made without this helper would be missing there. `text` selects the member of the
  // usual readings that serves as placeholder. The result is a copy, so it stays valid when the
  // vector grows with the next reading.
  const auto reading = [this, &usual](const char* key, const QString& name,
                                      QString PartogramForm::*text) {
    fields_.push_back(readingField(this, key, name, usual.*text));
    return fields_.back();
  };
  const ReadingField fhr =
      reading("fetal_heart_rate_bpm", u"fhrField"_s, &PartogramForm::fetalHeartRate);
  const ReadingField dilatation =
      reading("cervical_dilatation_cm", u"dilatationField"_s, &PartogramForm::dilatation);
  const ReadingField station =
      reading("fetal_head_descent_station", u"stationField"_s, &PartogramForm::station);
  const ReadingField contractions =
      reading("contractions_per_10_mins", u"contractionsField"_s, &PartogramForm::contractions);
  const ReadingField duration =
      reading("contraction_duration_seconds", u"contractionDurationField"_s,
              &PartogramForm::contractionDuration);
  fetalHeartRate_ = fhr.edit;
  dilatation_ = dilatation.edit;
  station_ = station.edit;
  contractions_ = contractions.edit;
  duration_ = duration.edit;
  static const Bilingual kFhr{u"نبض الجنين FHR (BPM)"_s, u"FHR (BPM)"_s};
  static const Bilingual kDilatation{u"توسع عنق الرحم (cm)"_s, u"Dilatation (cm)"_s};
  static const Bilingual kStation{u"المحطة (-5 إلى +5)"_s, u"Station (-5 to +5)"_s};
  static const Bilingual kContractions{u"الانقباضات / 10 دقائق"_s, u"Contractions / 10m"_s};
  static const Bilingual kDuration{u"مدة الانقباضة (ث)"_s, u"Contraction Duration (s)"_s};
  static const Bilingual kLiquor{u"السائل الأمنيوسي"_s, u"Liquor"_s};
  pair(cell(kFhr.pick(arabic_), fhr.edit, fhr.refusal),
       cell(kDilatation.pick(arabic_), dilatation.edit, dilatation.refusal));
  pair(cell(kStation.pick(arabic_), station.edit, station.refusal),
       cell(kContractions.pick(arabic_), contractions.edit, contractions.refusal));
  liquor_ = new QComboBox(this);
  liquor_->setObjectName(u"liquorChoice"_s);
  liquor_->setMinimumHeight(44);
  for (const LiquorChoice& choice : liquorChoices()) {
    // The user sees code and label, but the item's data holds only the code, which is what form()
    // reads back.
    liquor_->addItem(choice.code + u" \u2014 "_s + (arabic_ ? choice.labelAr : choice.label),
                     choice.code);
  }
  // findData returns -1 when the usual code is not among the choices; the first entry is then
  // selected. Unlike the text readings, this field starts with a real selection, which is sent
  // even if nobody touches it.
  liquor_->setCurrentIndex(std::max(0, liquor_->findData(usual.liquor)));
  pair(cell(kDuration.pick(arabic_), duration.edit, duration.refusal),
       cell(kLiquor.pick(arabic_), liquor_, nullptr));

  save_ = new SheetSubmitButton(u"partogramSaveButton"_s, kSavePink, u"save"_s,
                                t.save.pick(arabic_), this);
  connect(save_, &QPushButton::clicked, this, &PartogramEntrySheet::savePartogramObservation);
  column->addWidget(save_);
}

// Takes the texts as typed. An untouched reading is empty, since text() does not return the
// placeholder; parsing and checking are left to partogramPayload.
PartogramForm PartogramEntrySheet::form() const {
  PartogramForm form;
  form.fetalHeartRate = fetalHeartRate_->text();
  form.dilatation = dilatation_->text();
  form.station = station_->text();
  form.contractions = contractions_->text();
  form.contractionDuration = duration_->text();
  form.liquor = liquor_->currentData().toString();
  return form;
}

// The flag and the button change together: saving_ is what blocks a second save, setBusy is what
// the user sees.
void PartogramEntrySheet::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
}

void PartogramEntrySheet::savePartogramObservation() {
  if (saving_) return;
  const ReadingsBody draft = partogramPayload(form());
  // With refusals the method ends before the busy state is set, so the user can correct the fields
  // and press save again.
  if (!showReadingRefusals(fields_, draft.refusals, arabic_)) return;
  setSaving(true);
  // Everything the write needs is copied into the coroutine, because the sheet can be closed while
  // the request is under way; `self` then becomes null.
  launch([self = QPointer<PartogramEntrySheet>(this), admissionId = admissionId_,
          payload = draft.body, arabic = arabic_]() -> QCoro::Task<> {
    WriteOutcome outcome;
    std::exception_ptr failure;
    try {
      const auto repository = specialtyClinicalRepositoryProvider();
      outcome = co_await repository->logPartogramEntry(admissionId, payload);
    } catch (...) {
      failure = std::current_exception();
    }
    // An exception is turned into a WriteOutcome, so a failed write passes through the same steps
    // as a finished one and the busy state is always lifted on a living sheet.
    if (failure) outcome = failedWrite(failure);
    // This comes before the check of `self`, so the chart's entries are invalidated even if the
    // sheet has been closed meanwhile.
    partogramEntriesProvider().invalidate(admissionId);
    if (!self) co_return;
    self->setSaving(false);
    Q_EMIT self->saveFinished();
    // Posted: the new row on the chart says it; queued or refused: the bar.
    const WriteReport report = reportWrite(outcome, Bilingual{}, arabic);
    // An entry that was not kept leaves the sheet open with its values, and the message appears on
    // the sheet itself.
    if (!report.kept()) {
      showWriteReport(self, report);
      co_return;
    }
    // The sheet is about to close and would take a message shown on it along, so the message goes
    // to the widget behind it. Outside a BottomSheet the form itself is the host.
    QWidget* host = BottomSheet::of(self) ? BottomSheet::of(self)->parentWidget() : self.data();
    showWriteReport(host, report);
    BottomSheet::closeWith(self);
  });
}

}  // namespace hc
