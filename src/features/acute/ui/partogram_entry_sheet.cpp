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

PartogramEntrySheet::PartogramEntrySheet(qint64 admissionId, QWidget* parent)
    : QWidget(parent), admissionId_(admissionId), arabic_(isArabicUi()) {
  setObjectName(u"partogramEntrySheet"_s);
  static const PartogramSheetTexts t;
  const PartogramForm initial;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);
  auto* title = new QLabel(t.title.pick(arabic_), this);
  title->setObjectName(u"partogramSheetTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  column->addWidget(title);

  const auto pair = [this, column](const QString& firstCaption, QWidget* first,
                                   const QString& secondCaption, QWidget* second) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addLayout(captionedField(this, firstCaption, first), 1);
    row->addLayout(captionedField(this, secondCaption, second), 1);
    column->addLayout(row);
  };
  fetalHeartRate_ = specialtyNumberField(this, u"fhrField"_s, initial.fetalHeartRate);
  dilatation_ = specialtyNumberField(this, u"dilatationField"_s, initial.dilatation);
  pair(u"FHR (BPM)"_s, fetalHeartRate_, u"Dilatation (cm)"_s, dilatation_);
  station_ = specialtyNumberField(this, u"stationField"_s, initial.station);
  contractions_ = specialtyNumberField(this, u"contractionsField"_s, initial.contractions);
  pair(u"Station (-5 to +5)"_s, station_, u"Contractions / 10m"_s, contractions_);
  duration_ =
      specialtyNumberField(this, u"contractionDurationField"_s, initial.contractionDuration);
  liquor_ = new QComboBox(this);
  liquor_->setObjectName(u"liquorChoice"_s);
  liquor_->setMinimumHeight(44);
  for (const LiquorChoice& choice : liquorChoices()) {
    liquor_->addItem(choice.code + u" \u2014 "_s + choice.label, choice.code);
  }
  liquor_->setCurrentIndex(std::max(0, liquor_->findData(initial.liquor)));
  pair(u"Contraction Duration (s)"_s, duration_, u"Liquor"_s, liquor_);

  save_ = new SheetSubmitButton(u"partogramSaveButton"_s, kSavePink, u"save"_s,
                                t.save.pick(arabic_), this);
  connect(save_, &QPushButton::clicked, this, &PartogramEntrySheet::savePartogramObservation);
  column->addWidget(save_);
}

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

void PartogramEntrySheet::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
}

void PartogramEntrySheet::savePartogramObservation() {
  if (saving_) return;
  setSaving(true);
  launch([self = QPointer<PartogramEntrySheet>(this), admissionId = admissionId_,
          payload = partogramPayload(form()), arabic = arabic_]() -> QCoro::Task<> {
    WriteOutcome outcome;
    std::exception_ptr failure;
    try {
      const auto repository = specialtyClinicalRepositoryProvider();
      outcome = co_await repository->logPartogramEntry(admissionId, payload);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) outcome = failedWrite(failure);
    partogramEntriesProvider().invalidate(admissionId);
    if (!self) co_return;
    self->setSaving(false);
    Q_EMIT self->saveFinished();
    // Posted: the new row on the chart says it; queued or refused: the bar.
    const WriteReport report = reportWrite(outcome, Bilingual{}, arabic);
    if (!report.kept()) {
      showWriteReport(self, report);
      co_return;
    }
    QWidget* host = BottomSheet::of(self) ? BottomSheet::of(self)->parentWidget() : self.data();
    showWriteReport(host, report);
    BottomSheet::closeWith(self);
  });
}

}  // namespace hc
