/*
 * Runs file dialogs as awaitable tasks and holds the picker that the application uses. Each pick
 * method configures a dialog from makeDialog, wraps it in a DialogFinished and suspends on it;
 * await_suspend opens the dialog and its signals resume the task. An empty file list stands for a
 * cancel throughout. The installed picker starts as a DesktopFilePicker and can be swapped through
 * setFilePicker.
 */
#include "shell/widgets/ui/desktop_file_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace hc {

namespace {

// Awaited by name (GCC 12 destroys an awaiter built inside the co_await
// expression twice). Resumes the awaiting task once, on the next turn of the event loop, when
// the dialog finishes or is destroyed; answers the selected files (empty when
// cancelled).
class DialogFinished {
 public:
  explicit DialogFinished(QFileDialog* dialog) : dialog_(dialog) {}

  // A dialog that is already gone skips the suspension, and the task goes on with an empty list.
  bool await_ready() const noexcept { return !dialog_; }
  void await_suspend(std::coroutine_handle<> handle) {
    QPointer<QFileDialog> dialog = dialog_;
    // The slots share ownership of the state because they can run after the awaiter, which lives
    // in the task's frame, has been destroyed.
    std::shared_ptr<State> state = state_;
    auto resume = [handle, state] {
      // Closing also deletes the dialog, so finished and destroyed can both arrive; resuming the
      // same suspension twice would be undefined behaviour.
      if (state->resumed) return;
      state->resumed = true;
      // Waiting for the event loop lets the dialog's signal or destructor return before the task's
      // code runs.
      QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
    };
    QObject::connect(dialog_, &QDialog::finished, qApp, [dialog, state, resume](int result) {
      if (result == QDialog::Accepted && dialog && !state->resumed) {
        // The selection is copied now, since the dialog may be deleted before the task resumes.
        state->files = dialog->selectedFiles();
      }
      resume();
    });
    QObject::connect(dialog_, &QObject::destroyed, qApp, resume);
    // Opened last, with both connections already in place.
    dialog_->open();
  }
  QStringList await_resume() const { return state_->files; }

 private:
  struct State {
    bool resumed = false;
    QStringList files;
  };
  QPointer<QFileDialog> dialog_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

QFileDialog* makeDialog(QWidget* parent, const FilePickRequest& request) {
  auto* dialog =
      new QFileDialog(parent ? parent->window() : nullptr, request.title, request.directory);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
  return dialog;
}

}  // namespace

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QWidget* parent,
                                                                FilePickRequest request) {
  QFileDialog* dialog = makeDialog(parent, request);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  DialogFinished finished(dialog);
  const QStringList files = co_await finished;
  // ExistingFile mode yields at most one file, so the front is the whole answer.
  if (files.isEmpty()) co_return std::nullopt;
  co_return files.front();
}

QCoro::Task<QStringList> DesktopFilePicker::pickFiles(QWidget* parent, FilePickRequest request) {
  QFileDialog* dialog = makeDialog(parent, request);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  DialogFinished finished(dialog);
  co_return co_await finished;
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickSaveFile(QWidget* parent,
                                                                    FilePickRequest request,
                                                                    QString suggestedName) {
  QFileDialog* dialog = makeDialog(parent, request);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  if (!suggestedName.isEmpty()) dialog->selectFile(suggestedName);
  DialogFinished finished(dialog);
  const QStringList files = co_await finished;
  if (files.isEmpty()) co_return std::nullopt;
  co_return files.front();
}

namespace {
std::shared_ptr<FilePicker>& installedPicker() {
  static std::shared_ptr<FilePicker> picker = std::make_shared<DesktopFilePicker>();
  return picker;
}
}  // namespace

FilePicker& filePicker() {
  return *installedPicker();
}

// Returns the picker that was installed, so a caller can put it back later; null installs a fresh
// DesktopFilePicker. A reference from filePicker() stays valid only while something still owns
// that picker.
std::shared_ptr<FilePicker> setFilePicker(std::shared_ptr<FilePicker> picker) {
  auto previous = std::move(installedPicker());
  installedPicker() = picker ? std::move(picker) : std::make_shared<DesktopFilePicker>();
  return previous;
}

}  // namespace hc
