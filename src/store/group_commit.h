#pragma once
// GroupCommit: the flushes of a durable box's file.
//
// Every batch appended to the file joins the open group and gets the group as
// its ticket. The first writer that waits for its ticket takes the open group
// and flushes the file once for all of its batches; batches appended while
// that flush runs form the next group, which the next waiter flushes. Writers
// that wait at the same time therefore share one flush. The first flush after
// the box file was created or renamed into place also flushes the folder, so
// that the file's entry survives a power cut as well as its bytes. A flush
// covers only the folder changes made before it started: when a compaction
// renames a new file into place while a flush runs, the next flush flushes
// the folder again.
//
// Writers released by a flush usually write again at once. Flushing the next
// group straight away would leave them out, and the writers would split into
// two halves that take turns, one flush each. So the next flush waits until
// as many batches have joined since the last flush ended as that flush
// covered, but never longer than the last flush took (at most kMaxHold):
// waiting costs at most about the flush it saves. The writer whose batch
// completes the group flushes it; the held ones wake when that flush ends. A
// single writer is never held: its own next batch is the one expected.
//
// A flush that fails fails every batch of its group: their bytes are in the
// file, but whether they reached the disk is unknown.
//
// Thread-safe. joined(), folderChanged() and close() run under the store's
// lock; wait() runs outside it, so that other writers can append meanwhile.
// Internal to the store.

#include "store/file_system.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

namespace hc::store {

struct FlushGroup {
  std::size_t batches = 0;
  bool done = false;
  std::exception_ptr error;
};
using FlushTicket = std::shared_ptr<FlushGroup>;

class GroupCommit {
 public:
  // The longest a flush waits for the writers the last flush released.
  static constexpr std::chrono::microseconds kMaxHold{20'000};

  GroupCommit(std::shared_ptr<FileSystem> fileSystem, std::filesystem::path folder)
      : fs_(std::move(fileSystem)), folder_(std::move(folder)) {}

  // A batch was appended to `file`: the ticket of its group.
  FlushTicket joined(std::shared_ptr<File> file);
  // An entry of the folder changed: the next flush flushes the folder too.
  void folderChanged();
  // Returns when the batch of `ticket` is on disk; throws the error of the
  // flush that covered it.
  void wait(const FlushTicket& ticket) { wait(ticket, true); }
  // Before the file is closed: flushes the open group, if any (its writers
  // learn of a failure, the caller does not), and lets go of the file.
  void close() noexcept;

 private:
  using Clock = std::chrono::steady_clock;
  // `hold`: whether to wait for the writers the last flush released.
  void wait(const FlushTicket& ticket, bool hold);

  std::shared_ptr<FileSystem> fs_;
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a flush ended
  std::shared_ptr<File> file_;
  FlushTicket open_;  // batches appended since the last flush started
  bool flushing_ = false;
  // Changes of the folder's entries so far (the box file's creation is the
  // first), and how many of them a finished folder flush covered. A flush
  // covers only the changes made before it started: a compaction that renames
  // its file while a flush runs leaves the folder to the next flush.
  std::uint64_t folderChanges_ = 1;
  std::uint64_t folderFlushed_ = 0;
  // Batches still expected from the writers the last flush released, and
  // until when the next flush waits for them.
  std::size_t expected_ = 0;
  Clock::time_point holdUntil_;
};

}  // namespace hc::store
