#pragma once
// QApplication whose event dispatch never lets an exception into Qt's loop.

#include <QApplication>

namespace hc {

class GuardedApplication : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace hc
