#pragma once
// The doctor's team of receptionists: the roster, suspending and
// reactivating an account, hiring one and the one-step quick create, over
// AuthRepository's roster operations.
//
//   MyTeamNotifier& team = myTeamProvider().watch(this);
//   connect(&team, &MyTeamNotifier::stateChanged, this, &Screen::render);
//
// myTeamProvider() builds the notifier on first use with the locator's
// AuthRepository and starts loadMyTeam() at once; it goes once nothing
// watches it. No operation throws to its caller: a failure is reported and
// its text (the shared error mapper's, in the interface language of the
// moment) lands in errorText. Main thread only.

#include "core/notifier_holders.h"
#include "core/offline/write_outcome.h"
#include "core/uuid.h"
#include "features/practice/state/my_team_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class AuthRepository;
struct HireRequest;

namespace team_texts {
// The success text of a quick create.
inline const QString receptionistCreated = QStringLiteral("Receptionist created successfully!");
}  // namespace team_texts

// Eight characters drawn from `random`, each from the 55 of a-z without i,
// l, o, A-Z without I, O and 2-9 (no look-alikes).
QString generateReceptionistPassword(const RandomBytesSource& random = secureRandomBytes);

class MyTeamNotifier : public QObject {
  Q_OBJECT
 public:
  explicit MyTeamNotifier(std::shared_ptr<AuthRepository> repository, QObject* parent = nullptr);

  const MyTeamState& state() const { return state_; }

  // Sets isLoading (dropping the texts and credentials), then the roster.
  // A failure sets errorText and clears isLoading; the staff stay.
  QCoro::Task<> loadMyTeam();
  // The server flips the account (posted), or will once it answers (queued);
  // then the roster is loaded again. Refused (errorText set, no reload, the
  // loading flag as it was) when the server refused it or it was not kept.
  QCoro::Task<WriteStatus> toggleStaffStatus(qint64 memberId);
  // Hires, then loads the roster; answers posted, queued (the repository's
  // local member, still to be sent) or refused: the server refused it or it
  // could not be kept, and errorText says why.
  QCoro::Task<WriteStatus> hireNewStaff(HireRequest request);
  // Creates (posted or queued), loads the roster, then sets lastCredentials
  // and the success text in one change: "Receptionist created
  // successfully!" once posted, the shared queued text (write_texts::queued)
  // while queued. False when refused or not kept, as for a hire.
  QCoro::Task<bool> quickCreateReceptionist(QString firstName, QString lastName, QString password,
                                            QString dialCode, QString phoneNumber,
                                            std::optional<QString> username = std::nullopt);

 Q_SIGNALS:
  void stateChanged(const hc::MyTeamState& state);

 private:
  void setState(MyTeamState next);
  // Reports `error` under `context` and sets errorText (and isLoading false
  // when `endLoading`).
  void fail(const QString& context, std::exception_ptr error, bool endLoading);

  std::shared_ptr<AuthRepository> repository_;
  MyTeamState state_;
};

// The application's holder: released once nothing watches it.
NotifierHolder<MyTeamNotifier>& myTeamProvider();

}  // namespace hc
