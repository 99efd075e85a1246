#pragma once
// The facility infrastructure screen's notifier: creates a department, a ward
// with its beds, and assigns a doctor's specialty and department, online
// through FacilitySetupRepository. Each call raises isLoading and clears the
// messages; it ends with the success text, or with the error (the server's
// message for a refusal, the shared mapper's text otherwise, in the
// interface's language) and answers false. A ward whose creation is refused
// gets no beds call. Main thread only.
//
//   FacilitySetupNotifier& setup = facilitySetupProvider().watch(this);
//   const bool created = co_await setup.createDepartment(u"Cardiology"_s, u"CARD"_s);

#include "core/bilingual.h"
#include "features/inpatient/data/facility_setup_repository.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace hc {

template <typename N>
class NotifierHolder;

struct FacilitySetupState {
  bool isLoading = false;
  std::optional<QString> errorMessage;
  std::optional<QString> successMessage;

  struct Changes {
    std::optional<bool> isLoading = {};
    std::optional<QString> errorMessage = {};
    std::optional<QString> successMessage = {};
    bool clear = false;  // both messages to none; wins over new ones
  };
  FacilitySetupState copyWith(Changes changes) const;
};

// What the ward form sends.
struct WardRequest {
  QString name;
  QString wardType = QStringLiteral("general_medical");
  QString floor = QStringLiteral("1st Floor");
  double dailyRate = 0;
  QString genderRestriction = QStringLiteral("unisex");
  qint64 totalCapacity = 10;
  QString nurseStationExtension;
  qint64 bedCount = 0;
  QString bedPrefix = QStringLiteral("BED");
};

class FacilitySetupNotifier : public QObject {
  Q_OBJECT
 public:
  explicit FacilitySetupNotifier(std::shared_ptr<FacilitySetupRepository> repository,
                                 QObject* parent = nullptr);

  const FacilitySetupState& state() const { return state_; }

  QCoro::Task<bool> createWardWithBeds(WardRequest ward);
  QCoro::Task<bool> createDepartment(QString name, QString code);
  QCoro::Task<bool> assignDoctorToDepartment(qint64 doctorId, qint64 departmentId,
                                             QString specialization);
  void clearMessages();

  static const Bilingual& wardCreatedText();
  static const Bilingual& departmentCreatedText();
  static const Bilingual& doctorAssignedText();

 Q_SIGNALS:
  void stateChanged(const hc::FacilitySetupState& state);

 private:
  void publish(FacilitySetupState::Changes changes);
  void fail(const std::exception_ptr& failure);

  std::shared_ptr<FacilitySetupRepository> repository_;
  FacilitySetupState state_;
};

NotifierHolder<FacilitySetupNotifier>& facilitySetupProvider();

}  // namespace hc
