#pragma once
// The desktop file picker: QFileDialog, opened window-modal without a nested
// event loop; the task resumes when the dialog finishes (or is destroyed with
// its parent, which counts as a cancel).

#include "shell/widgets/file_picker.h"

namespace hc {

class DesktopFilePicker final : public FilePicker {
 public:
  QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, FilePickRequest request) override;
  QCoro::Task<QStringList> pickFiles(QWidget* parent, FilePickRequest request) override;
  QCoro::Task<std::optional<QString>> pickSaveFile(QWidget* parent, FilePickRequest request,
                                                   QString suggestedName) override;
};

}  // namespace hc
