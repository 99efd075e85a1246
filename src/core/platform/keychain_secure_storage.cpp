#include "core/platform/keychain_secure_storage.h"

#include <qt6keychain/keychain.h>

#include <coroutine>

namespace hc {

namespace {

struct JobOutcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorText;
  QString text;  // the value, for a read that succeeded
};

// Starts a job and resumes the awaiting coroutine once it has finished. The job
// deletes itself afterwards (auto-delete); a job that never finishes keeps the
// coroutine suspended. Awaited as a named local: GCC 12 mishandles non-trivial
// temporaries in a co_await expression.
class JobAwaiter {
 public:
  explicit JobAwaiter(QKeychain::Job* job) : job_(job) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    QObject::connect(job_, &QKeychain::Job::finished, job_, [this, handle](QKeychain::Job* job) {
      outcome_.error = job->error();
      outcome_.errorText = job->errorString();
      if (outcome_.error == QKeychain::NoError) {
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) {
          outcome_.text = read->textData();
        }
      }
      handle.resume();  // `this` is not touched after this point
    });
    job_->start();
  }
  JobOutcome await_resume() { return std::move(outcome_); }

 private:
  QKeychain::Job* job_;
  JobOutcome outcome_;
};

template <typename JobType>
JobType* newJob(const QString& service, const QString& key) {
  auto* job = new JobType(service);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a plain file or QSettings
  job->setKey(key);
  return job;
}

[[noreturn]] void fail(const char* operation, const QString& key, const JobOutcome& outcome) {
  throw SecureStorageError(std::string("Secure storage ") + operation + " of \"" +
                           key.toStdString() + "\" failed: " + outcome.errorText.toStdString());
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
  JobAwaiter job(newJob<QKeychain::ReadPasswordJob>(service_, key));
  const JobOutcome outcome = co_await job;
  if (outcome.error == QKeychain::EntryNotFound) co_return std::nullopt;
  if (outcome.error != QKeychain::NoError) fail("read", key, outcome);
  co_return outcome.text;
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value) {
  auto* writeJob = newJob<QKeychain::WritePasswordJob>(service_, key);
  writeJob->setTextData(value);
  JobAwaiter job(writeJob);
  const JobOutcome outcome = co_await job;
  if (outcome.error != QKeychain::NoError) fail("write", key, outcome);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key) {
  JobAwaiter job(newJob<QKeychain::DeletePasswordJob>(service_, key));
  const JobOutcome outcome = co_await job;
  // Deleting what is not there succeeds.
  if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
    fail("deletion", key, outcome);
  }
}

}  // namespace hc
