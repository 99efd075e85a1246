#pragma once
// Where tests write files for people to look at (screenshots): the build
// folder's test-output/ (HC_TEST_OUTPUT_DIR), or the working folder.

#include <QString>

class QWidget;

namespace hc::test {

QString testOutputDir(const QString& subfolder);
// Renders `widget` into "<test output>/<subfolder>/<name>.png"; returns the path.
QString saveScreenshot(QWidget& widget, const QString& subfolder, const QString& name);

}  // namespace hc::test
