#pragma once
// A file picker that answers from a queue instead of opening a dialog;
// install it with ScopedFilePicker.
//
//   test::ScopedFilePicker picker;
//   picker->answers.push_back({u"/tmp/stock.xlsx"_s});   // one pick: these files
//   picker->answers.push_back({});                       // the next: cancelled

#include "shell/widgets/file_picker.h"

#include <deque>
#include <vector>

namespace hc::test {

class FakeFilePicker final : public FilePicker {
 public:
  // One entry per pick, in order; an empty list is a cancel. With no entry
  // left, picks are cancelled.
  std::deque<QStringList> answers;
  // The requests received, in order.
  std::vector<FilePickRequest> requests;
  // The names suggested to pickSaveFile, in order.
  QStringList suggestedNames;

  QCoro::Task<std::optional<QString>> pickFile(QWidget*, FilePickRequest request) override {
    const QStringList files = next(std::move(request));
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.front();
  }
  QCoro::Task<QStringList> pickFiles(QWidget*, FilePickRequest request) override {
    co_return next(std::move(request));
  }
  QCoro::Task<std::optional<QString>> pickSaveFile(QWidget*, FilePickRequest request,
                                                   QString suggestedName) override {
    suggestedNames << suggestedName;
    const QStringList files = next(std::move(request));
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.front();
  }

 private:
  QStringList next(FilePickRequest request) {
    requests.push_back(std::move(request));
    if (answers.empty()) return {};
    QStringList files = answers.front();
    answers.pop_front();
    return files;
  }
};

// Installs a FakeFilePicker for the lifetime of the object.
class ScopedFilePicker {
 public:
  ScopedFilePicker() : picker_(std::make_shared<FakeFilePicker>()) {
    previous_ = setFilePicker(picker_);
  }
  ~ScopedFilePicker() { setFilePicker(previous_); }
  ScopedFilePicker(const ScopedFilePicker&) = delete;
  ScopedFilePicker& operator=(const ScopedFilePicker&) = delete;

  FakeFilePicker& operator*() { return *picker_; }
  FakeFilePicker* operator->() { return picker_.get(); }

 private:
  std::shared_ptr<FakeFilePicker> picker_;
  std::shared_ptr<FilePicker> previous_;
};

}  // namespace hc::test
