#pragma once
// A connectivity source that tests drive: set the current kinds and report
// changes by hand.

#include "core/offline/connectivity_watcher.h"

namespace hc::test {

class FakeConnectivitySource final : public ConnectivitySource {
 public:
  explicit FakeConnectivitySource(QStringList current = {}) : current_(std::move(current)) {}

  QStringList currentKinds() const override { return current_; }
  // Changes the current kinds without reporting.
  void setCurrent(QStringList kinds) { current_ = std::move(kinds); }
  // Changes the current kinds and reports them, as the platform does.
  void report(QStringList kinds) {
    current_ = std::move(kinds);
    Q_EMIT kindsChanged(current_);
  }

 private:
  QStringList current_;
};

}  // namespace hc::test
