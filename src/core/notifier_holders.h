#pragma once
// Notifier holders: who creates the notifier of a screen family, who shares
// it, and when it goes.
//
//   NotifierHolder<N>          created on first use and shared by every
//                              screen that watches it; released once nothing
//                              watches it, so the next watcher starts from a
//                              fresh notifier (and its first load). With a
//                              hold time it lives at least that long from its
//                              creation, and after that as long as it is
//                              watched.
//   KeyedNotifierHolder<K, N>  the same with one notifier per key (per
//                              appointment, per ticket, per study ...).
//   LifelongNotifierHolder<N>  created on first use, lives until the
//                              application ends.
//
// A holder usually lives in the area's state/ folder as a function-local
// static, with a factory that takes the repositories from the locator:
//
//   KeyedNotifierHolder<qint64, ClinicalWorkspaceNotifier>& clinicalWorkspaces() {
//     static KeyedNotifierHolder<qint64, ClinicalWorkspaceNotifier> holder(
//         [](qint64 appointmentId) {
//           return std::make_unique<ClinicalWorkspaceNotifier>(
//               serviceLocator().get<DoctorEmrRepository>(), appointmentId);
//         },
//         {.holdFor = std::chrono::minutes(10)});
//     return holder;
//   }
//
// and a screen watches in its constructor; the notifier then lives at least
// as long as the screen, which may keep the reference:
//
//   ClinicalWorkspaceNotifier& n = clinicalWorkspaces().watch(appointmentId, this);
//   connect(&n, &ClinicalWorkspaceNotifier::stateChanged, this, &WorkspaceScreen::render);
//
// Releasing happens on the next turn of the event loop after the last
// watcher went (a clock call with no delay), never inside the watcher's
// destructor: a screen that replaces another in the same turn keeps the
// notifier, and a notifier's running coroutines see it go through their
// QPointer checks. read() gives the notifier without watching it (a dialog
// that calls one action); an unwatched notifier it created goes at that next
// turn too. Timers run on the holder's clock (appClock() unless one is
// given), so tests drive them with test::FakeClock; test::FakeClock releases
// on advance(0ms).
//
// Notifiers are QObjects owned by the holder and parented to the application
// object, so that those alive at the end go with the application. Main
// thread only.

#include "core/clock.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace hc {

struct NotifierHoldOptions {
  // How long a notifier lives at least, from its creation; zero: no hold.
  std::chrono::milliseconds holdFor{0};
  // The clock of the hold and of releasing; appClock() when null.
  Clock* clock = nullptr;
};

template <typename Key, typename N>
class KeyedNotifierHolder {
  static_assert(std::is_base_of_v<QObject, N>, "a notifier is a QObject");

 public:
  using Factory = std::function<std::unique_ptr<N>(const Key& key)>;

  explicit KeyedNotifierHolder(Factory factory, NotifierHoldOptions options = {})
      : factory_(std::move(factory)), options_(options) {}
  ~KeyedNotifierHolder() {
    for (auto& [key, slot] : slots_) {
      clock().cancel(slot.holdTimer);
      clock().cancel(slot.releaseTimer);
      delete slot.notifier.data();
    }
  }
  KeyedNotifierHolder(const KeyedNotifierHolder&) = delete;
  KeyedNotifierHolder& operator=(const KeyedNotifierHolder&) = delete;

  // The notifier of `key` (created when none lives); it lives at least until
  // `watcher` is destroyed or unwatches it. Watching twice counts once. A
  // factory that throws leaves nothing behind and the exception reaches the
  // caller; one that gives no notifier throws StateError.
  N& watch(const Key& key, QObject* watcher) {
    Slot& slot = ensure(key);
    if (watcher && !slot.watchers.count(watcher)) {
      slot.watchers[watcher] = QObject::connect(watcher, &QObject::destroyed, &guard_,
                                                [this, key, watcher] { drop(key, watcher); });
    }
    cancelReleaseCheck(slot);
    return *slot.notifier;
  }

  // `watcher` stops watching `key`'s notifier (a preview that turns to
  // another patient). Nothing happens when it was not watching.
  void unwatch(const Key& key, QObject* watcher) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    auto w = it->second.watchers.find(watcher);
    if (w == it->second.watchers.end()) return;
    QObject::disconnect(w->second);
    drop(key, watcher);
  }

  // The notifier of `key` without watching it (created when none lives).
  N& read(const Key& key) {
    Slot& slot = ensure(key);
    scheduleReleaseCheck(key, slot);
    return *slot.notifier;
  }

  // The living notifier of `key`, or nullptr; never creates one.
  N* peek(const Key& key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : it->second.notifier.data();
  }

  // How many notifiers live.
  std::size_t size() const { return slots_.size(); }

 private:
  struct Slot {
    QPointer<N> notifier;
    std::map<QObject*, QMetaObject::Connection> watchers;
    bool held = false;  // within the hold time
    Clock::TimerId holdTimer = 0;
    Clock::TimerId releaseTimer = 0;
  };

  Clock& clock() const { return options_.clock ? *options_.clock : appClock(); }

  Slot& ensure(const Key& key) {
    auto it = slots_.find(key);
    if (it != slots_.end() && it->second.notifier) return it->second;
    if (it != slots_.end()) {  // the application object took it
      clock().cancel(it->second.holdTimer);
      clock().cancel(it->second.releaseTimer);
      for (const auto& [watcher, connection] : it->second.watchers) QObject::disconnect(connection);
      slots_.erase(it);
    }
    std::unique_ptr<N> made = factory_(key);
    if (!made) throw StateError("a notifier factory gave no notifier");
    if (!made->parent() && QCoreApplication::instance()) {
      made->setParent(QCoreApplication::instance());
    }
    Slot& slot = slots_[key];
    slot.notifier = made.release();
    if (options_.holdFor.count() > 0) {
      slot.held = true;
      slot.holdTimer = clock().schedule(options_.holdFor, &guard_, [this, key] {
        auto found = slots_.find(key);
        if (found == slots_.end()) return;
        found->second.held = false;
        found->second.holdTimer = 0;
        scheduleReleaseCheck(key, found->second);
      });
    }
    return slot;
  }

  void drop(const Key& key, QObject* watcher) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    it->second.watchers.erase(watcher);
    scheduleReleaseCheck(key, it->second);
  }

  void cancelReleaseCheck(Slot& slot) {
    clock().cancel(slot.releaseTimer);
    slot.releaseTimer = 0;
  }

  // Releases the notifier on the next turn when nothing keeps it then.
  void scheduleReleaseCheck(const Key& key, Slot& slot) {
    if (!slot.watchers.empty() || slot.held || slot.releaseTimer) return;
    slot.releaseTimer = clock().schedule(std::chrono::milliseconds(0), &guard_, [this, key] {
      auto it = slots_.find(key);
      if (it == slots_.end()) return;
      it->second.releaseTimer = 0;
      if (!it->second.watchers.empty() || it->second.held) return;
      QPointer<N> notifier = it->second.notifier;
      slots_.erase(it);
      delete notifier.data();
    });
  }

  Factory factory_;
  NotifierHoldOptions options_;
  std::map<Key, Slot> slots_;
  // The context of the timers and of the watchers' connections: none of them
  // reaches a destroyed holder.
  QObject guard_;
};

template <typename N>
class NotifierHolder {
 public:
  using Factory = std::function<std::unique_ptr<N>()>;

  explicit NotifierHolder(Factory factory, NotifierHoldOptions options = {})
      : keyed_([factory = std::move(factory)](const int&) { return factory(); }, options) {}

  // As KeyedNotifierHolder, for the one notifier.
  N& watch(QObject* watcher) { return keyed_.watch(0, watcher); }
  void unwatch(QObject* watcher) { keyed_.unwatch(0, watcher); }
  N& read() { return keyed_.read(0); }
  N* peek() const { return keyed_.peek(0); }

 private:
  KeyedNotifierHolder<int, N> keyed_;
};

template <typename N>
class LifelongNotifierHolder {
  static_assert(std::is_base_of_v<QObject, N>, "a notifier is a QObject");

 public:
  using Factory = std::function<std::unique_ptr<N>()>;

  explicit LifelongNotifierHolder(Factory factory) : factory_(std::move(factory)) {}
  ~LifelongNotifierHolder() { delete notifier_.data(); }
  LifelongNotifierHolder(const LifelongNotifierHolder&) = delete;
  LifelongNotifierHolder& operator=(const LifelongNotifierHolder&) = delete;

  // The notifier, created on first use; it lives until the application
  // object (its parent) or the holder goes.
  N& get() {
    if (!notifier_) {
      std::unique_ptr<N> made = factory_();
      if (!made->parent() && QCoreApplication::instance()) {
        made->setParent(QCoreApplication::instance());
      }
      notifier_ = made.release();
    }
    return *notifier_;
  }
  N* peek() const { return notifier_.data(); }

 private:
  Factory factory_;
  QPointer<N> notifier_;
};

}  // namespace hc
