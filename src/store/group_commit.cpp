#include "store/group_commit.h"

#include "store/errors.h"

#include <algorithm>
#include <utility>

namespace hc::store {

void GroupCommit::folderChanged() {
  std::lock_guard lock(mutex_);
  ++folderChanges_;
}

FlushTicket GroupCommit::joined(std::shared_ptr<File> file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);  // a compaction may have put a new file in place
  if (!open_) open_ = std::make_shared<FlushGroup>();
  ++open_->batches;
  // The writer that completes the group goes on to flush it (the writers held
  // for it are woken when that flush ends, or by their deadline).
  if (expected_ > 0) --expected_;
  return open_;
}

void GroupCommit::wait(const FlushTicket& ticket, bool hold) {
  std::unique_lock lock(mutex_);
  while (!ticket->done) {
    if (flushing_) {
      // The running flush may have started before this batch was appended.
      changed_.wait(lock);
      continue;
    }
    if (hold && expected_ > 0 && Clock::now() < holdUntil_) {
      // Give the writers the last flush released the time to join this group.
      changed_.wait_until(lock, holdUntil_);
      continue;
    }
    // No flush runs, so the ticket's group is the open one: flush it, and
    // with it every batch appended so far.
    const FlushTicket group = std::exchange(open_, nullptr);
    const std::shared_ptr<File> file = file_;
    const std::uint64_t folderChanges = folderChanges_;
    const bool withFolder = folderFlushed_ < folderChanges;
    flushing_ = true;
    lock.unlock();
    const Clock::time_point start = Clock::now();
    std::exception_ptr error;
    try {
      if (!file) throw ZorelError("Box has already been closed.");
      file->sync();
      if (withFolder) fs_->syncFolder(folder_);
    } catch (...) {
      error = std::current_exception();
    }
    const Clock::time_point end = Clock::now();
    lock.lock();
    flushing_ = false;
    if (withFolder && !error) folderFlushed_ = std::max(folderFlushed_, folderChanges);
    expected_ = group ? group->batches : 0;
    holdUntil_ = end + std::min<Clock::duration>(end - start, kMaxHold);
    for (FlushGroup* g : {group.get(), ticket.get()}) {
      if (g != nullptr && !g->done) {
        g->done = true;
        g->error = error;
      }
    }
    // Woken after the lock is let go, the writers need not wait for it.
    lock.unlock();
    changed_.notify_all();
    break;
  }
  // A group's outcome no longer changes once it is done.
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
      wait(group, false);
    } catch (...) {
      // reported to the group's writers
    }
  }
  std::lock_guard lock(mutex_);
  file_.reset();
}

}  // namespace hc::store
