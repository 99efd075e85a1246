#pragma once
// A local notifier that records the notifications it is asked to show;
// install it with setLocalNotifier().

#include "core/notifications/local_notifier.h"

#include <QStringList>

namespace hc::test {

class RecordingLocalNotifier final : public LocalNotifier {
 public:
  bool available = true;
  // "<title>: <body>" for each notification shown.
  QStringList shown;

  bool show(const QString& title, const QString& body) override {
    if (!available) return false;
    shown << title + QStringLiteral(": ") + body;
    return true;
  }
};

}  // namespace hc::test
