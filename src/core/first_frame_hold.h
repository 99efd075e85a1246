#pragma once
// Holding back the first frame until the splash screen has prepared the store.
//
// main() holds; the splash releases when its steps end (success or failure).
// Releasing twice, or when nothing is held, does nothing.

#include <QObject>

namespace hc {

class FirstFrameHold : public QObject {
  Q_OBJECT
 public:
  static FirstFrameHold& instance();

  void hold();
  void release();
  bool isHeld() const { return held_; }

 Q_SIGNALS:
  // Fires once per hold, when it is released.
  void released();

 private:
  FirstFrameHold() = default;
  bool held_ = false;
};

}  // namespace hc
