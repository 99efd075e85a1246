#include "store/group_commit.h"

#include "store/errors.h"

#include <utility>

namespace hc::store {

void GroupCommit::folderChanged() {
  std::lock_guard lock(mutex_);
  folderSynced_ = false;
}

FlushTicket GroupCommit::joined(std::shared_ptr<File> file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);  // a compaction may have put a new file in place
  if (!open_) open_ = std::make_shared<FlushGroup>();
  return open_;
}

void GroupCommit::wait(const FlushTicket& ticket) {
  std::unique_lock lock(mutex_);
  while (!ticket->done) {
    if (flushing_) {
      // The running flush may have started before this batch was appended.
      flushed_.wait(lock);
      continue;
    }
    // No flush runs, so the ticket's group is the open one: flush it, and
    // with it every batch appended so far.
    const FlushTicket group = std::exchange(open_, nullptr);
    const std::shared_ptr<File> file = file_;
    const bool withFolder = !folderSynced_;
    flushing_ = true;
    lock.unlock();
    std::exception_ptr error;
    try {
      if (!file) throw ZorelError("Box has already been closed.");
      file->sync();
      if (withFolder) fs_->syncFolder(folder_);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    flushing_ = false;
    if (withFolder && !error) folderSynced_ = true;
    for (FlushGroup* g : {group.get(), ticket.get()}) {
      if (g != nullptr && !g->done) {
        g->done = true;
        g->error = error;
      }
    }
    flushed_.notify_all();
  }
  if (ticket->error) std::rethrow_exception(ticket->error);
}

void GroupCommit::close() noexcept {
  FlushTicket group;
  {
    std::lock_guard lock(mutex_);
    group = open_;
  }
  if (group) {
    try {
      wait(group);
    } catch (...) {
      // reported to the group's writers
    }
  }
  std::lock_guard lock(mutex_);
  file_.reset();
}

}  // namespace hc::store
