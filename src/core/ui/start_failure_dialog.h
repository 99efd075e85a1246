#pragma once
// The message a start that cannot go on leaves the user before the
// application exits: the edition's names as its title and the notice of
// startFailureNotice (core/startup.h) in both languages.

#include <QString>

#include <memory>

class QMessageBox;

namespace hc {

// The message box, not yet shown.
std::unique_ptr<QMessageBox> makeStartFailureDialog(const QString& notice);
// Shows it and returns once the user has closed it.
void showStartFailure(const QString& notice);

}  // namespace hc
