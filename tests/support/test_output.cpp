/*
 * Resolves the folder for test output, creating it when needed, and saves widget renderings there
 * as PNG files.
 */
#include "support/test_output.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace hc::test {

QString testOutputDir(const QString& subfolder) {
  QString base = qEnvironmentVariable("HC_TEST_OUTPUT_DIR");
  if (base.isEmpty()) base = QDir::current().filePath(QStringLiteral("test-output"));
  const QString dir = QDir(base).filePath(subfolder);
  // Creates missing parents too and accepts an existing folder; saving a pixmap creates none.
  QDir().mkpath(dir);
  return dir;
}

QString saveScreenshot(QWidget& widget, const QString& subfolder, const QString& name) {
  const QString path = QDir(testOutputDir(subfolder)).filePath(name + QStringLiteral(".png"));
  widget.grab().save(path);
  return path;
}

}  // namespace hc::test
