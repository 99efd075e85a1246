/*
 * Runs the roster operations as coroutines over the auth repository and shows their outcome
 * through one state. They share a path: await the repository, keep an exception, check that the
 * notifier still lives, then set the state or call fail(). After a successful write the roster is
 * fetched again instead of being edited in place. That reload starts by dropping the texts and
 * credentials, so whatever must stay visible has to be set after it ends.
 */
#include "features/practice/state/my_team_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "shell/auth/auth_repository.h"

#include <QPointer>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// a-z without i, l, o; A-Z without I, O; 2-9.
const QString& receptionistPasswordAlphabet() {
  static const QString alphabet = u"abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
  return alphabet;
}

}  // namespace

// Draws by rejection: bytes come sixteen at a time, unusable ones are skipped, and further batches
// are fetched until eight characters stand. `random` must therefore keep giving bytes below the
// limit, or the loop does not end.
QString generateReceptionistPassword(const RandomBytesSource& random) {
  const QString& alphabet = receptionistPasswordAlphabet();
  const int size = static_cast<int>(alphabet.size());  // 55
  // Bytes at or above the largest multiple of 55 are drawn again, so every
  // character is equally likely.
  const int limit = 256 - 256 % size;
  QString password;
  while (password.size() < 8) {
    const QByteArray bytes = random(16);
    for (const char byte : bytes) {
      // char may be signed; without the cast, bytes from 128 up could turn negative, pass the
      // limit test and give an index below zero.
      const int value = static_cast<unsigned char>(byte);
      // 256 % 55 is 36, so the limit is 220: byte 219 gives index 54, the last character, while
      // 220 to 255 are skipped. Kept, they would favour the first 36 characters.
      if (value >= limit) continue;
      password.append(alphabet.at(value % size));
      if (password.size() == 8) break;
    }
  }
  return password;
}

MyTeamNotifier::MyTeamNotifier(std::shared_ptr<AuthRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

void MyTeamNotifier::setState(MyTeamState next) {
  // Stored before the signal, so a listener that calls state() reads the new one.
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void MyTeamNotifier::fail(const QString& context, std::exception_ptr error, bool endLoading) {
  // The report runs on its own; the error text does not wait for it.
  fireAndForget(reportError(context, error));
  // Built in one go: GCC 12 takes a later move of the half-filled optionals
  // for a read of uninitialised memory.
  setState(state_.copyWith({.isLoading = endLoading ? std::optional<bool>(false) : std::nullopt,
                            .errorText = netErrorMessage(error, isArabicUi())}));
}

QCoro::Task<> MyTeamNotifier::loadMyTeam() {
  // Guards the time spent in co_await, during which the notifier may be released.
  QPointer<MyTeamNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .clear = true}));
  std::exception_ptr failure;
  std::vector<TeamMember> staff;
  try {
    staff = co_await repository_->loadMyTeamRoster();
  } catch (...) {
    failure = std::current_exception();
  }
  // Nothing of the notifier may be touched before this test; when it is gone, the fetched roster
  // is simply dropped.
  if (!self) co_return;
  if (failure) {
    fail(u"loadMyTeam failed"_s, failure, true);
    co_return;
  }
  setState(state_.copyWith({.isLoading = false, .staff = std::move(staff)}));
}

QCoro::Task<WriteStatus> MyTeamNotifier::toggleStaffStatus(qint64 memberId) {
  QPointer<MyTeamNotifier> self(this);
  std::exception_ptr failure;
  WriteStatus status = WriteStatus::refused;
  try {
    status = co_await repository_->toggleStaffStatus(memberId);
  } catch (...) {
    failure = std::current_exception();
  }
  // There is no state left to set, yet the caller still learns what became of the write.
  if (!self) co_return failure ? WriteStatus::refused : status;
  if (failure) {
    // This operation never raised isLoading itself, so a load running beside it keeps its flag.
    fail(u"toggleStaffStatus failed"_s, failure, false);
    co_return WriteStatus::refused;
  }
  // A failure of the reload lands in errorText and is not thrown, so the write's own status is
  // still what the caller gets.
  co_await loadMyTeam();
  co_return status;
}

QCoro::Task<WriteStatus> MyTeamNotifier::hireNewStaff(HireRequest request) {
  QPointer<MyTeamNotifier> self(this);
  // Raised here already, so the flag covers the hire as well as the reload after it; on failure
  // fail() has to lower it.
  setState(state_.copyWith({.isLoading = true, .clear = true}));
  std::exception_ptr failure;
  WriteStatus status = WriteStatus::refused;
  try {
    // The repository answers its local member while the hire is queued.
    const TeamMember hired = co_await repository_->hireReceptionist(std::move(request));
    status = hired.isOfflineMock ? WriteStatus::queued : WriteStatus::posted;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return failure ? WriteStatus::refused : status;
  if (failure) {
    fail(u"hireNewStaff failed"_s, failure, true);
    co_return WriteStatus::refused;
  }
  co_await loadMyTeam();
  co_return status;
}

QCoro::Task<bool> MyTeamNotifier::quickCreateReceptionist(QString firstName, QString lastName,
                                                          QString password, QString dialCode,
                                                          QString phoneNumber,
                                                          std::optional<QString> username) {
  QPointer<MyTeamNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .clear = true}));
  QuickReceptionistRequest request{.firstName = std::move(firstName),
                                   .lastName = std::move(lastName),
                                   .password = std::move(password),
                                   .dialCode = std::move(dialCode),
                                   .phoneNumber = std::move(phoneNumber),
                                   .username = std::move(username)};
  std::exception_ptr failure;
  Json credentials;
  try {
    credentials = co_await repository_->quickCreateReceptionist(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    fail(u"quickCreateReceptionist failed"_s, failure, true);
    co_return false;
  }
  // The repository marks the credentials of a creation still queued.
  const WriteStatus status =
      flagOr(credentials, "is_offline", false) ? WriteStatus::queued : WriteStatus::posted;
  co_await loadMyTeam();
  // The creation has gone through or is queued by now, so the answer stays true even if the
  // notifier went during the reload.
  if (!self) co_return true;
  // Has to follow the reload, which clears successText and lastCredentials when it starts.
  // credentials waited in the coroutine until now. An errorText left by a failed reload stays, as
  // this copy does not clear.
  setState(state_.copyWith(
      {.isLoading = false,
       .successText =
           reportWrite(status, {team_texts::receptionistCreated, team_texts::receptionistCreated},
                       isArabicUi())
               .text,
       .lastCredentials = std::move(credentials)}));
  co_return true;
}

NotifierHolder<MyTeamNotifier>& myTeamProvider() {
  static NotifierHolder<MyTeamNotifier> holder([] {
    auto notifier = std::make_unique<MyTeamNotifier>(serviceLocator().get<AuthRepository>());
    // The load runs up to its first suspension right here, before a watcher can connect, so a new
    // watcher must read state() as well as listen for changes.
    fireAndForget(notifier->loadMyTeam());
    return notifier;
  });
  return holder;
}

}  // namespace hc
