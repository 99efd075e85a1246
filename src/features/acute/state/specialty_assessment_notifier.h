#pragma once
// SpecialtyAssessmentNotifier: the specialty examination of one consultation
// record, read and saved through SpecialtyClinicalRepository.
//
//   SpecialtyAssessmentNotifier& n = specialtyAssessmentProvider().watch(recordId, this);
//   connect(&n, &SpecialtyAssessmentNotifier::stateChanged, this, &Panel::render);
//
// The provider makes one notifier per record, shared by everything that
// watches it, and the new notifier loads at once.
//
//   load    loading, messages dropped; specialty = the answer's
//           "specialty_key" ("cardiology" when absent), data = its
//           "assessment" map. A failure sets errorText.
//   save    saving, messages dropped; the body (the ten measurements) goes
//           to the repository with the current specialty, and answers its
//           report (core/offline/write_report.h). Posted: successText
//           "Specialty assessment synchronized."; queued: the shared queued
//           text; either way a reload with the current specialty follows.
//           Refused (the local copy is taken back) or not kept: errorText.
//           A save while one runs answers an empty refused report and sends
//           nothing.
//
// Error texts are the shared error mapper's in the language given to save
// (Arabic for load). Main thread only; coroutines stop touching the notifier
// once it is gone.

#include "core/bilingual.h"
#include "core/notifier_holders.h"
#include "core/offline/write_report.h"
#include "features/acute/state/specialty_assessment_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class SpecialtyClinicalRepository;

// The text of a save that was posted ("Specialty assessment
// synchronized."); a queued one tells write_texts::queued.
const Bilingual& specialtyAssessmentSynchronized();

// The ten measurement keys, in the order a save sends them.
inline constexpr const char* kSpecialtyAssessmentKeys[] = {"echo_ejection_fraction_percent",
                                                           "ecg_qtc_calculated_ms",
                                                           "wall_motion_abnormalities",
                                                           "gestational_age_weeks",
                                                           "amniotic_fluid_index_cm",
                                                           "estimated_fetal_weight_grams",
                                                           "nihss_stroke_score",
                                                           "glasgow_coma_scale_score",
                                                           "fev1_liters_measured",
                                                           "fvc_liters_measured"};

class SpecialtyAssessmentNotifier : public QObject {
  Q_OBJECT
 public:
  SpecialtyAssessmentNotifier(std::shared_ptr<SpecialtyClinicalRepository> repository,
                              qint64 recordId, QObject* parent = nullptr);
  ~SpecialtyAssessmentNotifier() override;

  qint64 recordId() const { return recordId_; }
  const SpecialtyAssessmentState& state() const { return state_; }

  QCoro::Task<void> load(std::optional<QString> specialty = {});
  QCoro::Task<WriteReport> save(Json body, bool arabic = true);

 Q_SIGNALS:
  void stateChanged(const hc::SpecialtyAssessmentState& state);

 private:
  void setState(SpecialtyAssessmentState state);

  std::shared_ptr<SpecialtyClinicalRepository> repository_;
  qint64 recordId_;
  SpecialtyAssessmentState state_;
};

// One notifier per record identifier (it loads when created).
KeyedNotifierHolder<qint64, SpecialtyAssessmentNotifier>& specialtyAssessmentProvider();

}  // namespace hc
