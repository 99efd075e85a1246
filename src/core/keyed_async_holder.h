#pragma once
// KeyedAsyncHolder<Key, T>: one asynchronously loaded value per key (the
// observations of one admission, the certificates of one patient), watched
// by screens and loaded again when a save invalidates it.
//
// The holder lives in the area's state/ folder as a function-local static,
// with a loader that takes its repository from the locator:
//
//   KeyedAsyncHolder<qint64, QList<PartogramEntry>>& partogramEntriesProvider() {
//     static KeyedAsyncHolder<qint64, QList<PartogramEntry>> holder(
//         [](qint64 admissionId) -> QCoro::Task<QList<PartogramEntry>> {
//           co_return co_await specialtyClinicalRepositoryProvider()->fetchPartogram(admissionId);
//         });
//     return holder;
//   }
//
// A screen watches its key in its constructor and follows the state:
//
//   auto& entries = partogramEntriesProvider().watch(admissionId, this);
//   connect(&entries, &AsyncValueSignals::changed, this, &PartogramScreen::render);
//   // render(): switch (entries.state().phase()) { loading / error / data }
//
// and a save says the value is stale:
//
//   partogramEntriesProvider().invalidate(admissionId);
//
// Lifetimes are KeyedNotifierHolder's (core/notifier_holders.h): a value is
// made and starts its first load when first watched or read, and goes on the
// turn after its last watcher went (or after the hold time), so the next
// visit loads again. invalidate() starts a new load of a living value and
// does nothing when none lives. Loads may overlap: the latest one started
// decides the value, and isLoading stays set until it ends. A reload keeps
// the previous value (and error) on show until it ends; a failure keeps the
// previous value but reports the error, which wins over the value in
// phase(). The loader's exceptions are caught and kept in the state; it may
// outlive the value it loads for (its result is then dropped). Main thread
// only.

#include "core/async.h"
#include "core/errors.h"
#include "core/notifier_holders.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace hc {

enum class AsyncPhase { loading, error, data };

template <typename T>
struct AsyncValue {
  // A load runs (the first one, or a reload).
  bool isLoading = true;
  // The value of the last load that succeeded, kept through reloads and failures.
  std::optional<T> value;
  // The failure of the last load that ended, dropped when one succeeds.
  std::exception_ptr error;

  // What a screen shows: the error when the last load failed, else the
  // value once there is one, else the loading indicator.
  AsyncPhase phase() const {
    if (error) return AsyncPhase::error;
    if (value) return AsyncPhase::data;
    return AsyncPhase::loading;
  }
  // The error's text (what() of the exception), empty without one.
  QString errorMessage() const {
    return error ? QString::fromStdString(errorText(error)) : QString();
  }
};

// The signal side of AsyncValueNotifier (a template cannot declare signals).
class AsyncValueSignals : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  // Fires after every change of the state.
  void changed();
};

template <typename T>
class AsyncValueNotifier : public AsyncValueSignals {
 public:
  using Loader = std::function<QCoro::Task<T>()>;

  explicit AsyncValueNotifier(Loader loader) : loader_(std::move(loader)) {}

  const AsyncValue<T>& state() const { return state_; }

  // Starts a load; the task ends with it (it never throws). The latest load
  // started decides the state.
  QCoro::Task<> reload() {
    const quint64 generation = ++generation_;
    if (!state_.isLoading) {
      state_.isLoading = true;
      Q_EMIT changed();
    }
    return run(loader_, generation);
  }

 private:
  // The loader is copied into the frame so that it outlives the notifier.
  QCoro::Task<> run(Loader loader, quint64 generation) {
    QPointer<AsyncValueNotifier> self(this);
    std::optional<T> loaded;
    std::exception_ptr failure;
    try {
      loaded = co_await loader();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || generation != generation_) co_return;
    state_.isLoading = false;
    if (failure) {
      state_.error = failure;
    } else {
      state_.value = std::move(loaded);
      state_.error = nullptr;
    }
    Q_EMIT changed();
  }

  Loader loader_;
  AsyncValue<T> state_;
  quint64 generation_ = 0;
};

template <typename Key, typename T>
class KeyedAsyncHolder {
 public:
  // Takes the key by value: a coroutine keeps its own copy.
  using Loader = std::function<QCoro::Task<T>(Key key)>;
  using Notifier = AsyncValueNotifier<T>;

  explicit KeyedAsyncHolder(Loader loader, NotifierHoldOptions options = {})
      : loader_(std::move(loader)),
        holder_(
            [this](const Key& key) {
              auto made = std::make_unique<Notifier>(
                  [loader = loader_, key]() -> QCoro::Task<T> { return loader(key); });
              fireAndForget(made->reload());
              return made;
            },
            options) {}
  KeyedAsyncHolder(const KeyedAsyncHolder&) = delete;
  KeyedAsyncHolder& operator=(const KeyedAsyncHolder&) = delete;

  // The value of `key`, made (and its first load started) when none lives;
  // it lives at least until `watcher` goes or unwatches it.
  Notifier& watch(const Key& key, QObject* watcher) { return holder_.watch(key, watcher); }
  void unwatch(const Key& key, QObject* watcher) { holder_.unwatch(key, watcher); }
  // The value of `key` without watching it.
  Notifier& read(const Key& key) { return holder_.read(key); }
  // The living value of `key`, or nullptr; never makes one.
  Notifier* peek(const Key& key) const { return holder_.peek(key); }
  std::size_t size() const { return holder_.size(); }

  // The value of `key` is stale: a living one loads again (its watchers see
  // the new value when the load ends); without one, the next watch loads.
  void invalidate(const Key& key) {
    if (Notifier* notifier = holder_.peek(key)) fireAndForget(notifier->reload());
  }

 private:
  Loader loader_;
  KeyedNotifierHolder<Key, Notifier> holder_;
};

}  // namespace hc
