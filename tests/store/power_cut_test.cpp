// Power cuts in the middle of durable writers and compactions.
//
// A file system under the store's seam keeps every write, truncation, flush,
// file creation, rename, removal and folder flush in one sequence, in the
// order the store made them, together with the moments a write returned to
// its writer. Each prefix of that sequence is then turned into a disk as a
// power cut at that point could leave it: a file keeps what its last flush
// covered and, of its later writes, all, some, none or a torn part; the
// folder keeps the entries its last flush covered and, of its later changes,
// none or only the first few. The box opened from that disk must hold every
// write acknowledged before the cut.

#include "store/zorel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

namespace hc::store::power_cut {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool allZero(std::span<const std::uint8_t> bytes) {
  return bytes.empty() ||
         (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// What a file holds. A durable box writes megabytes of zero room ahead of its
// frames: zeros past the last byte held are kept as a length only.
struct Content {
  Bytes data;
  std::uint64_t size = 0;  // bytes from data.size() to size are zero

  void write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const std::uint64_t end = offset + bytes.size();
    if (offset < data.size() || !allZero(bytes)) {
      if (data.size() < end) data.resize(end);
      std::memcpy(data.data() + offset, bytes.data(), bytes.size());
    }
    size = std::max(size, end);
  }
  void writeZeros(std::uint64_t offset, std::uint64_t count) {
    if (offset < data.size()) {
      const auto end = std::min<std::uint64_t>(data.size(), offset + count);
      std::memset(data.data() + offset, 0, end - offset);
    }
    size = std::max(size, offset + count);
  }
  void truncate(std::uint64_t length) {
    if (data.size() > length) data.resize(length);
    size = length;
  }
  std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset >= size) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size - offset));
    std::size_t held = 0;
    if (offset < data.size()) {
      held = static_cast<std::size_t>(std::min<std::uint64_t>(n, data.size() - offset));
      std::memcpy(out.data(), data.data() + offset, held);
    }
    std::memset(out.data() + held, 0, n - held);
    return n;
  }
};

struct DiskOp {
  enum class Kind { write, truncate, sync, link, rename, unlink, syncFolder, acknowledged };
  Kind kind;
  int inode = -1;
  std::uint64_t offset = 0;            // where a write starts; the length a truncation leaves
  std::shared_ptr<const Bytes> bytes;  // a write's bytes; null for a write of `zeros` zeros
  std::uint64_t zeros = 0;
  std::string name;  // link, unlink, rename (from)
  std::string to;    // rename
  int thread = -1;   // acknowledged

  static DiskOp of(Kind kind, int inode = -1, std::uint64_t offset = 0) {
    DiskOp op;
    op.kind = kind;
    op.inode = inode;
    op.offset = offset;
    return op;
  }
  static DiskOp named(Kind kind, std::string name, int inode = -1, std::string to = {}) {
    DiskOp op = of(kind, inode);
    op.name = std::move(name);
    op.to = std::move(to);
    return op;
  }
};

// The file system of one folder, in memory. A recording one keeps every
// change in `log()`, and its flushes take `flushTime` (outside its lock, so
// that the store's threads overlap the way they do on a real disk).
class MemoryDisk final : public FileSystem {
 public:
  MemoryDisk(bool recording, std::chrono::microseconds flushTime)
      : recording_(recording), flushTime_(flushTime) {}
  MemoryDisk(std::map<std::string, int> names, std::vector<Content> inodes)
      : names_(std::move(names)), inodes_(std::move(inodes)) {}

  std::unique_ptr<File> open(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    return std::make_unique<MemoryFile>(*this, inodeOf(path.string()));
  }
  std::unique_ptr<File> create(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    const auto it = names_.find(path.string());
    if (it == names_.end()) return std::make_unique<MemoryFile>(*this, inodeOf(path.string()));
    note(DiskOp::of(DiskOp::Kind::truncate, it->second, 0));
    inodes_[static_cast<std::size_t>(it->second)].truncate(0);
    return std::make_unique<MemoryFile>(*this, it->second);
  }
  std::unique_ptr<FileLock> lock(const std::filesystem::path&) override {
    return std::make_unique<FileLock>();
  }
  bool exists(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    return names_.contains(path.string());
  }
  void remove(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    if (names_.erase(path.string()) > 0) note(DiskOp::named(DiskOp::Kind::unlink, path.string()));
  }
  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    std::lock_guard lock(mutex_);
    const auto it = names_.find(from.string());
    if (it == names_.end()) throw std::system_error(ENOENT, std::generic_category(), "rename");
    const int inode = it->second;
    names_.erase(it);
    names_[to.string()] = inode;
    note(DiskOp::named(DiskOp::Kind::rename, from.string(), -1, to.string()));
  }
  void createDirectories(const std::filesystem::path&) override {}
  std::vector<FolderEntry> list(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    std::vector<FolderEntry> entries;
    for (const auto& [name, inode] : names_) {
      const std::filesystem::path path(name);
      if (path.parent_path() == folder)
        entries.push_back(
            {path.filename().string(), inodes_[static_cast<std::size_t>(inode)].size});
    }
    return entries;
  }
  void syncFolder(const std::filesystem::path&) override {
    {
      std::lock_guard lock(mutex_);
      note(DiskOp::of(DiskOp::Kind::syncFolder));
    }
    std::this_thread::sleep_for(flushTime_);
  }

  // Writer `thread` was told that its write is stored.
  void acknowledge(int thread) {
    std::lock_guard lock(mutex_);
    DiskOp op = DiskOp::of(DiskOp::Kind::acknowledged);
    op.thread = thread;
    note(std::move(op));
  }
  std::vector<DiskOp> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  class MemoryFile final : public File {
   public:
    MemoryFile(MemoryDisk& disk, int inode) : disk_(disk), inode_(inode) {}
    std::uint64_t size() override {
      std::lock_guard lock(disk_.mutex_);
      return content().size;
    }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
      std::lock_guard lock(disk_.mutex_);
      return content().read(offset, out);
    }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
      std::lock_guard lock(disk_.mutex_);
      DiskOp op = DiskOp::of(DiskOp::Kind::write, inode_, offset);
      if (allZero(bytes)) {
        op.zeros = bytes.size();
      } else {
        op.bytes = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
      }
      disk_.note(std::move(op));
      content().write(offset, bytes);
    }
    void truncate(std::uint64_t length) override {
      std::lock_guard lock(disk_.mutex_);
      disk_.note(DiskOp::of(DiskOp::Kind::truncate, inode_, length));
      content().truncate(length);
    }
    void sync() override {
      {
        // What a flush covers is what was written before it started.
        std::lock_guard lock(disk_.mutex_);
        disk_.note(DiskOp::of(DiskOp::Kind::sync, inode_));
      }
      std::this_thread::sleep_for(disk_.flushTime_);
    }

   private:
    Content& content() { return disk_.inodes_[static_cast<std::size_t>(inode_)]; }
    MemoryDisk& disk_;
    int inode_;
  };

  // The file named `name`, created empty when missing.
  int inodeOf(const std::string& name) {
    if (const auto it = names_.find(name); it != names_.end()) return it->second;
    const int inode = static_cast<int>(inodes_.size());
    inodes_.emplace_back();
    names_[name] = inode;
    note(DiskOp::named(DiskOp::Kind::link, name, inode));
    return inode;
  }
  void note(DiskOp op) {
    if (recording_) log_.push_back(std::move(op));
  }

  mutable std::mutex mutex_;
  bool recording_ = false;
  std::chrono::microseconds flushTime_{0};
  std::map<std::string, int> names_;
  std::vector<Content> inodes_;
  std::vector<DiskOp> log_;
};

// How the changes after the last flushes fare in a power cut.
enum class CutMode {
  allLost,        // every unflushed write and folder change is gone
  lastWriteTorn,  // everything arrived but part of each file's last write
  mixed,          // each write arrived, was lost or torn; the folder kept its first few changes
};

// Walks a recorded sequence and gives, after each prefix, the disk a power
// cut at that point could leave.
class PowerCut {
 public:
  PowerCut(const std::vector<DiskOp>& log, int threads) : log_(log), acknowledged_(threads, 0) {}

  bool done() const { return next_ == log_.size(); }
  std::size_t position() const { return next_; }
  const std::vector<int>& acknowledged() const { return acknowledged_; }

  // Takes in the next operation of the sequence.
  void advance() {
    const std::size_t i = next_++;
    const DiskOp& op = log_[i];
    switch (op.kind) {
      case DiskOp::Kind::write:
      case DiskOp::Kind::truncate: inode(op.inode).pending.push_back(i); break;
      case DiskOp::Kind::sync: {
        Inode& file = inode(op.inode);
        for (const std::size_t p : file.pending) apply(file.flushed, log_[p], 1.0);
        file.pending.clear();
        break;
      }
      case DiskOp::Kind::link:
        inode(op.inode);
        pendingNames_.push_back(i);
        break;
      case DiskOp::Kind::rename:
      case DiskOp::Kind::unlink: pendingNames_.push_back(i); break;
      case DiskOp::Kind::syncFolder:
        for (const std::size_t p : pendingNames_) rename(flushedNames_, log_[p]);
        pendingNames_.clear();
        break;
      case DiskOp::Kind::acknowledged: ++acknowledged_[static_cast<std::size_t>(op.thread)]; break;
    }
  }

  std::shared_ptr<MemoryDisk> disk(CutMode mode, std::mt19937& random) const {
    std::map<std::string, int> names = flushedNames_;
    std::size_t keptNames = mode == CutMode::allLost ? 0 : pendingNames_.size();
    if (mode == CutMode::mixed) keptNames = random() % (pendingNames_.size() + 1);
    for (std::size_t i = 0; i < keptNames; ++i) rename(names, log_[pendingNames_[i]]);

    std::map<std::string, int> renumbered;
    std::vector<Content> contents;
    for (const auto& [name, number] : names) {
      const Inode& file = inodes_[static_cast<std::size_t>(number)];
      Content content = file.flushed;
      if (mode != CutMode::allLost) {
        for (std::size_t k = 0; k < file.pending.size(); ++k) {
          const DiskOp& op = log_[file.pending[k]];
          double part = 1.0;
          if (mode == CutMode::lastWriteTorn) {
            if (k + 1 == file.pending.size()) part = 0.5;
          } else {
            const auto fate = random() % 4;
            if (fate == 0) continue;  // lost
            if (fate == 1) part = static_cast<double>(random() % 1000) / 1000.0;
          }
          apply(content, op, part);
        }
      }
      renumbered[name] = static_cast<int>(contents.size());
      contents.push_back(std::move(content));
    }
    return std::make_shared<MemoryDisk>(std::move(renumbered), std::move(contents));
  }

 private:
  struct Inode {
    Content flushed;
    std::vector<std::size_t> pending;  // writes and truncations since the last flush
  };
  Inode& inode(int number) {
    if (inodes_.size() <= static_cast<std::size_t>(number))
      inodes_.resize(static_cast<std::size_t>(number) + 1);
    return inodes_[static_cast<std::size_t>(number)];
  }
  // Applies a write (its first `part` only) or a truncation.
  static void apply(Content& content, const DiskOp& op, double part) {
    if (op.kind == DiskOp::Kind::truncate) {
      if (part == 1.0) content.truncate(op.offset);
      return;
    }
    const std::size_t length = op.bytes ? op.bytes->size() : op.zeros;
    const auto kept = static_cast<std::size_t>(static_cast<double>(length) * part);
    if (op.bytes) {
      content.write(op.offset, {op.bytes->data(), kept});
    } else {
      content.writeZeros(op.offset, kept);
    }
  }
  static void rename(std::map<std::string, int>& names, const DiskOp& op) {
    switch (op.kind) {
      case DiskOp::Kind::link: names[op.name] = op.inode; break;
      case DiskOp::Kind::unlink: names.erase(op.name); break;
      case DiskOp::Kind::rename: {
        const auto it = names.find(op.name);
        if (it == names.end()) break;
        const int inode = it->second;
        names.erase(it);
        names[op.to] = inode;
        break;
      }
      default: break;
    }
  }

  const std::vector<DiskOp>& log_;
  std::size_t next_ = 0;
  std::vector<int> acknowledged_;
  std::vector<Inode> inodes_;
  std::map<std::string, int> flushedNames_;
  std::vector<std::size_t> pendingNames_;
};

// --- the writers ---------------------------------------------------------------------

// Step `number` of writer `thread`: a putAll of one to three of its six keys,
// or (one step in six) a deleteAll of one or two of them.
struct Step {
  std::vector<std::pair<std::string, std::string>> puts;
  std::vector<std::string> deletes;
};

Step stepOf(int thread, int number) {
  std::mt19937 random(static_cast<std::uint32_t>(thread * 100'003 + number));
  auto key = [&] { return "w" + std::to_string(thread) + "-" + std::to_string(random() % 6); };
  Step step;
  if (random() % 6 == 0) {
    for (int i = 0, n = 1 + static_cast<int>(random() % 2); i < n; ++i)
      step.deletes.push_back(key());
    return step;
  }
  for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i) {
    std::string value = "w" + std::to_string(thread) + "#" + std::to_string(number) + "." +
                        std::to_string(i) + std::string(random() % 160, 'v');
    step.puts.emplace_back(key(), std::move(value));
  }
  return step;
}

using KeyState = std::map<std::string, std::string>;

void applyStep(KeyState& state, const Step& step) {
  for (const auto& [k, v] : step.puts) state[k] = v;
  for (const auto& k : step.deletes) state.erase(k);
}

// What one writer's keys may hold after a cut: per number of acknowledged
// steps, the state they left; and the step in flight may have reached the
// disk in part.
class Expectations {
 public:
  Expectations(int threads, int steps) : steps_(steps) {
    for (int t = 0; t < threads; ++t) {
      std::vector<KeyState> after{KeyState{}};
      std::vector<Step> own;
      for (int n = 0; n < steps; ++n) {
        own.push_back(stepOf(t, n));
        KeyState next = after.back();
        applyStep(next, own.back());
        after.push_back(std::move(next));
      }
      states_.push_back(std::move(after));
      stepsOf_.push_back(std::move(own));
    }
  }

  // "" when `box` holds what it may after `acknowledged[t]` steps of each
  // writer t; else what is wrong.
  std::string check(Box<>& box, const std::vector<int>& acknowledged) const {
    std::size_t present = 0;
    for (std::size_t t = 0; t < states_.size(); ++t) {
      const int done = acknowledged[t];
      const KeyState& state = states_[t][static_cast<std::size_t>(done)];
      const Step* inFlight = done < steps_ ? &stepsOf_[t][static_cast<std::size_t>(done)] : nullptr;
      for (int k = 0; k < 6; ++k) {
        const std::string key = "w" + std::to_string(t) + "-" + std::to_string(k);
        const std::optional<Value> found = box.find(key);
        if (found) ++present;
        const auto it = state.find(key);
        const std::optional<std::string> expected =
            it == state.end() ? std::nullopt : std::optional(it->second);
        const std::optional<std::string> actual =
            found ? std::optional(found->as<std::string>()) : std::nullopt;
        if (actual == expected) continue;
        if (inFlight && mayHold(*inFlight, key, actual)) continue;
        std::ostringstream out;
        out << "writer " << t << " acknowledged " << done << " steps; key " << key << " holds "
            << actual.value_or("nothing") << " instead of " << expected.value_or("nothing");
        return out.str();
      }
    }
    if (present != box.length()) return "the box holds keys no writer wrote";
    return {};
  }

 private:
  static bool mayHold(const Step& step, const std::string& key,
                      const std::optional<std::string>& actual) {
    for (const auto& [k, v] : step.puts) {
      if (k == key && actual == v) return true;
    }
    return !actual &&
           std::find(step.deletes.begin(), step.deletes.end(), key) != step.deletes.end();
  }

  int steps_;
  std::vector<std::vector<KeyState>> states_;
  std::vector<std::vector<Step>> stepsOf_;
};

const std::filesystem::path kHome = "/power-cut";

// `threads` writers take `steps` steps each on one durable box while another
// thread compacts it over and over; returns what the disk saw.
std::vector<DiskOp> recordRun(int threads, int steps) {
  auto disk = std::make_shared<MemoryDisk>(true, std::chrono::microseconds(150));
  Zorel zorel;
  zorel.setLogSink(nullptr);
  zorel.init(kHome, disk);
  auto box = zorel.openBox("power", nullptr, BoxOptions{.durable = true});
  std::atomic<bool> writing{true};
  std::atomic<int> failures{0};
  std::thread compactor([&] {
    while (writing) {
      try {
        box->compact();
      } catch (...) {
        ++failures;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&, t] {
      try {
        for (int n = 0; n < steps; ++n) {
          Step step = stepOf(t, n);
          if (!step.deletes.empty()) {
            std::vector<Key> keys(step.deletes.begin(), step.deletes.end());
            box->deleteAll(keys);
          } else {
            std::vector<std::pair<Key, Value>> entries;
            for (auto& [k, v] : step.puts) entries.emplace_back(k, Value(std::move(v)));
            box->putAll(std::move(entries));
          }
          disk->acknowledge(t);
        }
      } catch (...) {
        ++failures;
      }
    });
  }
  for (std::thread& w : writers) w.join();
  writing = false;
  compactor.join();
  EXPECT_EQ(failures, 0);
  return disk->log();
}

struct Outcome {
  int cutPoints = 0;
  int compactions = 0;
  int failedCutPoints = 0;
  std::string firstFailure;
};

// Replays a power cut after every prefix of the sequence: once with every
// unflushed change lost, once torn or mixed.
Outcome replayEveryCut(const std::vector<DiskOp>& log, int threads, int steps) {
  const Expectations expectations(threads, steps);
  PowerCut cut(log, threads);
  std::mt19937 random(67);
  Outcome outcome;
  for (const DiskOp& op : log) {
    if (op.kind == DiskOp::Kind::rename) ++outcome.compactions;
  }
  while (!cut.done()) {
    cut.advance();
    ++outcome.cutPoints;
    bool failed = false;
    for (const CutMode mode :
         {CutMode::allLost, outcome.cutPoints % 2 ? CutMode::lastWriteTorn : CutMode::mixed}) {
      std::string problem;
      try {
        Zorel zorel;
        zorel.setLogSink(nullptr);
        zorel.init(kHome, cut.disk(mode, random));
        auto box = zorel.openBox("power");
        problem = expectations.check(*box, cut.acknowledged());
      } catch (const std::exception& e) {
        problem = std::string("the box did not open: ") + e.what();
      }
      if (problem.empty() || failed) continue;
      failed = true;
      ++outcome.failedCutPoints;
      if (outcome.firstFailure.empty()) {
        outcome.firstFailure = "after operation " + std::to_string(cut.position()) + " (mode " +
                               std::to_string(static_cast<int>(mode)) + "): " + problem;
      }
    }
  }
  return outcome;
}

class PowerCutTest : public ::testing::TestWithParam<int> {};

TEST_P(PowerCutTest, EveryAcknowledgedWriteSurvivesAPowerCutAtAnyPoint) {
  const int threads = GetParam();
  const int steps = threads == 1 ? 300 : 150;
  const std::vector<DiskOp> log = recordRun(threads, steps);
  const Outcome outcome = replayEveryCut(log, threads, steps);
  ::testing::Test::RecordProperty("cut_points", outcome.cutPoints);
  ::testing::Test::RecordProperty("failed_cut_points", outcome.failedCutPoints);
  std::printf("%d writer(s): %d cut points, %d compactions, %d cut points lost a write\n", threads,
              outcome.cutPoints, outcome.compactions, outcome.failedCutPoints);
  EXPECT_GE(outcome.cutPoints, 2000);
  EXPECT_GE(outcome.compactions, 20);
  EXPECT_EQ(outcome.failedCutPoints, 0) << outcome.firstFailure;
}

INSTANTIATE_TEST_SUITE_P(Writers, PowerCutTest, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::to_string(param.param) + "Threads";
                         });

}  // namespace
}  // namespace hc::store::power_cut
