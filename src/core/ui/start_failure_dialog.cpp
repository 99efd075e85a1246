/*
 * Builds the critical message box separately from running it, so it can be examined without
 * blocking; showStartFailure runs it modally and then destroys it.
 */
#include "core/ui/start_failure_dialog.h"

#include "core/edition_profile.h"

#include <QMessageBox>

namespace hc {

std::unique_ptr<QMessageBox> makeStartFailureDialog(const QString& notice) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, editionTitleLine(), notice,
                                           QMessageBox::Ok);
  box->setObjectName(QStringLiteral("startFailureDialog"));
  return box;
}

void showStartFailure(const QString& notice) {
  makeStartFailureDialog(notice)->exec();
}

}  // namespace hc
