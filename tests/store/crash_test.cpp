// A writer process killed at random moments loses nothing it reported as
// written, and its box always opens to a consistent state; a durable box's
// room written ahead of its frames included.

#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <map>
#include <random>
#include <thread>

namespace hc::store {
namespace {

using State = std::map<Key, Value>;

struct Op {
  Key key;
  std::optional<Value> value;  // nullopt: a deletion
};

// Batch `number` of a writer started with `seed`: a putAll of a few entries
// (now and then a large one, so that writes span many pages) or a deleteAll.
struct Batch {
  bool deletes = false;
  std::vector<std::pair<Key, Value>> puts;
  std::vector<Key> keys;
};

Batch makeBatch(std::uint32_t seed, std::uint32_t number) {
  std::mt19937 random(seed * 1000003u + number);
  auto key = [&]() -> Key {
    const auto k = random() % 300;
    if (k < 200) return Key(k);
    std::string text = "t";
    text += std::to_string(k);
    return Key(std::move(text));
  };
  Batch batch;
  batch.deletes = random() % 5 == 0;
  const int count = 1 + static_cast<int>(random() % 12);
  for (int i = 0; i < count; ++i) {
    if (batch.deletes) {
      batch.keys.push_back(key());
    } else {
      const std::size_t size = random() % 10 == 0 ? 4000 + random() % 8000 : random() % 120;
      std::string text(size, static_cast<char>('a' + number % 26));
      text += '#';
      text += std::to_string(number);
      text += '.';
      text += std::to_string(i);
      batch.puts.emplace_back(key(), Value(std::move(text)));
    }
  }
  return batch;
}

// The frames a batch appends, given the state before it.
std::vector<Op> opsOf(const Batch& batch, const State& before) {
  std::vector<Op> ops;
  if (batch.deletes) {
    for (const Key& k : batch.keys) {
      if (before.contains(k)) ops.push_back({k, std::nullopt});
    }
  } else {
    for (const auto& [k, v] : batch.puts) ops.push_back({k, v});
  }
  return ops;
}

void apply(State& state, const std::vector<Op>& ops, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (ops[i].value) {
      state[ops[i].key] = *ops[i].value;
    } else {
      state.erase(ops[i].key);
    }
  }
}

// The real file system without flushes: only the process dies here, never the
// machine, and a flush per compaction would only slow the test down.
class UnflushedFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::filesystem::path& p) override {
    return wrap(real->open(p));
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    return wrap(real->create(p));
  }
  std::unique_ptr<FileLock> lock(const std::filesystem::path& p) override { return real->lock(p); }
  bool exists(const std::filesystem::path& p) override { return real->exists(p); }
  void remove(const std::filesystem::path& p) override { real->remove(p); }
  void rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
    real->rename(a, b);
  }
  void createDirectories(const std::filesystem::path& p) override { real->createDirectories(p); }

 private:
  class Unflushed final : public File {
   public:
    explicit Unflushed(std::unique_ptr<File> f) : f_(std::move(f)) {}
    std::uint64_t size() override { return f_->size(); }
    std::size_t readAt(std::uint64_t o, std::span<std::uint8_t> out) override {
      return f_->readAt(o, out);
    }
    void writeAt(std::uint64_t o, std::span<const std::uint8_t> b) override { f_->writeAt(o, b); }
    void truncate(std::uint64_t n) override { f_->truncate(n); }
    void sync() override {}

   private:
    std::unique_ptr<File> f_;
  };
  static std::unique_ptr<File> wrap(std::unique_ptr<File> f) {
    return std::make_unique<Unflushed>(std::move(f));
  }
  std::shared_ptr<FileSystem> real = nativeFileSystem();
};

[[noreturn]] void runWriter(const std::filesystem::path& folder, bool durable, std::uint32_t round,
                            std::uint32_t seed, int reportFd) {
  try {
    Zorel zorel;
    zorel.setLogSink(nullptr);
    zorel.init(folder, std::make_shared<UnflushedFileSystem>());
    auto box = zorel.openBox("crash", nullptr, BoxOptions{.durable = durable});
    for (std::uint32_t number = 0;; ++number) {
      const Batch batch = makeBatch(seed, number);
      if (batch.deletes) {
        box->deleteAll(batch.keys);
      } else {
        box->putAll(batch.puts);
      }
      const std::uint64_t report = (std::uint64_t{round} << 32) | number;
      if (write(reportFd, &report, sizeof report) != sizeof report) _exit(2);
    }
  } catch (...) {
    _exit(1);
  }
}

// Writers are forked from a small helper process started before the test
// allocates anything, so forking stays cheap: neither side pays for the copy-
// on-write pages of a large heap. Commands and replies go through pipes.
class WriterLauncher {
 public:
  // Each writer reports a finished batch as (round << 32 | batch) on `reports()`.
  WriterLauncher(const std::filesystem::path& folder, bool durable) {
    int commands[2];
    int replies[2];
    int reports[2];
    if (pipe(commands) != 0 || pipe(replies) != 0 || pipe(reports) != 0)
      throw std::runtime_error("pipe");
    helper_ = fork();
    if (helper_ == 0) {
      close(commands[1]);
      close(replies[0]);
      close(reports[0]);
      serve(folder, durable, commands[0], replies[1], reports[1]);
    }
    close(commands[0]);
    close(replies[1]);
    close(reports[1]);
    commands_ = commands[1];
    replies_ = replies[0];
    reports_ = reports[0];
  }
  ~WriterLauncher() {
    const Command quit{0, 0, 0};
    (void)!write(commands_, &quit, sizeof quit);
    waitpid(helper_, nullptr, 0);
    close(commands_);
    close(replies_);
    close(reports_);
  }
  // Starts a writer; returns its pid.
  std::int64_t start(std::uint32_t round, std::uint32_t seed) { return call({1, round, seed}); }
  // Kills the writer and waits for it; returns its wait status.
  std::int64_t kill(std::int64_t pid) { return call({2, static_cast<std::uint32_t>(pid), 0}); }
  int reports() const { return reports_; }

 private:
  struct Command {
    std::uint32_t op;  // 0 quit, 1 start, 2 kill
    std::uint32_t a;
    std::uint32_t b;
  };
  std::int64_t call(Command c) {
    std::int64_t reply = -1;
    if (write(commands_, &c, sizeof c) != sizeof c ||
        read(replies_, &reply, sizeof reply) != sizeof reply) {
      throw std::runtime_error("writer launcher gone");
    }
    return reply;
  }
  [[noreturn]] static void serve(const std::filesystem::path& folder, bool durable, int commands,
                                 int replies, int reports) {
    Command c{};
    while (read(commands, &c, sizeof c) == sizeof c && c.op != 0) {
      std::int64_t reply = -1;
      if (c.op == 1) {
        const pid_t pid = fork();
        if (pid == 0) {
          close(commands);
          close(replies);
          runWriter(folder, durable, c.a, c.b, reports);
        }
        reply = pid;
      } else {
        ::kill(static_cast<pid_t>(c.a), SIGKILL);
        int status = 0;
        waitpid(static_cast<pid_t>(c.a), &status, 0);
        reply = status;
      }
      if (write(replies, &reply, sizeof reply) != sizeof reply) break;
    }
    _exit(0);
  }

  pid_t helper_ = -1;
  int commands_ = -1;
  int replies_ = -1;
  int reports_ = -1;
};

bool matches(Box<>& box, const State& state) {
  if (box.length() != state.size()) return false;
  for (const auto& [k, v] : state) {
    if (box.find(k) != std::optional<Value>(v)) return false;
  }
  return true;
}

class CrashTest : public ::testing::TestWithParam<bool> {};

TEST_P(CrashTest, KilledWritersLoseNothingTheyReported) {
  test::TempDir dir;
  WriterLauncher launcher(dir.path(), GetParam());
  std::mt19937 random(20240611);
  State confirmed;  // what the box held after the previous round
  int tornTails = 0;
  constexpr int kRounds = 200;

  for (std::uint32_t round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::uint32_t seed = static_cast<std::uint32_t>(random());
    const std::int64_t writer = launcher.start(round, seed);
    ASSERT_GT(writer, 0);

    // Let the writer get some batches done (sometimes none), then kill it mid-flight.
    std::int64_t reported = -1;
    auto readReports = [&](int timeoutMs) {
      pollfd p{launcher.reports(), POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      std::uint64_t reports[256];
      const ssize_t n = read(launcher.reports(), reports, sizeof reports);
      if (n <= 0) return false;
      for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof(std::uint64_t); ++i) {
        if ((reports[i] >> 32) == round) reported = static_cast<std::uint32_t>(reports[i]);
      }
      return true;
    };
    const int waitFor = static_cast<int>(random() % 6);
    while (reported + 1 < waitFor && readReports(5000)) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
    const std::int64_t status = launcher.kill(writer);
    ASSERT_TRUE(WIFSIGNALED(static_cast<int>(status)))
        << "the writer stopped by itself, status " << status;
    while (readReports(0)) {
    }

    // Replay this round's batches on the confirmed state.
    State state = confirmed;
    for (std::int64_t b = 0; b <= reported; ++b) {
      const Batch batch = makeBatch(seed, static_cast<std::uint32_t>(b));
      apply(state, opsOf(batch, state), opsOf(batch, state).size());
    }
    const Batch next = makeBatch(seed, static_cast<std::uint32_t>(reported + 1));
    const std::vector<Op> nextOps = opsOf(next, state);

    test::LogLines log;
    Zorel zorel;
    zorel.setLogSink(log.sink());
    zorel.init(dir.path());
    auto box = zorel.openBox("crash");
    if (log.contains("Recovering corrupted box.")) ++tornTails;
    EXPECT_FALSE(log.contains("set aside"));

    // Every reported batch is there; of the batch in flight, a prefix of its frames.
    bool found = false;
    for (std::size_t prefix = 0; prefix <= nextOps.size() && !found; ++prefix) {
      State candidate = state;
      apply(candidate, nextOps, prefix);
      if (matches(*box, candidate)) {
        confirmed = std::move(candidate);
        found = true;
      }
    }
    ASSERT_TRUE(found) << "reported " << reported << ", box holds " << box->length() << " entries";
    // The file now holds only whole frames.
    const auto bytes = test::readFile(dir / "crash.zorel");
    std::size_t whole = 0;
    for (const Frame& f : test::framesOf(bytes)) whole += f.length;
    ASSERT_EQ(whole, bytes.size());
    box->close();
  }
  // How many kills landed in the middle of a write depends on timing; the
  // truncation test in recovery_test.cpp covers every torn tail for certain.
  ::testing::Test::RecordProperty("torn_tails", tornTails);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CrashTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Durable" : "Default";
                         });

}  // namespace
}  // namespace hc::store
