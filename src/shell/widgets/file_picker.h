#pragma once
// Choosing files through the platform's file dialog.
//
// Screens ask filePicker() and never open a file dialog themselves, so tests
// answer with tests/support/fake_file_picker.h:
//
//   auto path = co_await filePicker().pickFile(this, {title, {u"Excel (*.xlsx *.xls)"_s}});
//   if (!self || !path) co_return;

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace hc {

struct FilePickRequest {
  // The dialog's caption.
  QString title;
  // Qt name filters: "Spreadsheets (*.xlsx *.xls)"; empty for every file.
  QStringList nameFilters;
  // Where the dialog starts; empty for the platform's choice.
  QString directory;
};

class FilePicker {
 public:
  virtual ~FilePicker() = default;

  // One existing file; nullopt when the user cancels. The dialog is modal to
  // `parent`'s window (nullptr: the application).
  virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* parent,
                                                       FilePickRequest request) = 0;
  // Existing files; empty when the user cancels.
  virtual QCoro::Task<QStringList> pickFiles(QWidget* parent, FilePickRequest request) = 0;
  // A path to save to, starting from `suggestedName`; nullopt when cancelled.
  virtual QCoro::Task<std::optional<QString>> pickSaveFile(QWidget* parent, FilePickRequest request,
                                                           QString suggestedName) = 0;
};

// The process-wide picker (the desktop QFileDialog one until one is set).
FilePicker& filePicker();
// Installs a picker (nullptr: back to the desktop one); returns the previous.
std::shared_ptr<FilePicker> setFilePicker(std::shared_ptr<FilePicker> picker);

}  // namespace hc
