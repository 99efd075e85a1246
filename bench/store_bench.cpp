// The box store against SQLite, LevelDB and LMDB on one workload: 100,000
// records, keys "key000000".."key099999", 100-byte values. The main groups run
// every engine without a sync per write (a box's default): SQLite in WAL mode
// with synchronous NORMAL, LevelDB with sync off, LMDB with MDB_NOSYNC. The
// Durable groups sync every write or batch before it returns: a durable box,
// SQLite with synchronous FULL, LevelDB with sync on, LMDB with its default
// syncs.
//
//   store_bench                       run everything
//   store_bench --benchmark_filter=X  the usual Google Benchmark flags
//
// Everything but point reads runs in a fresh process (this binary started
// again with --child), so that it starts from an untouched heap as it does in
// a process that has just started; point reads run warm in this one.
// bench/take_figures.sh takes the figures of bench/README.md, and ratios.py
// turns JSON runs (--benchmark_out_format=json) into its tables.

#include "store/format.h"
#include "store/frame.h"
#include "store/zorel.h"

#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <lmdb.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using hc::store::Key;
using hc::store::Value;

namespace {

constexpr std::size_t kRecords = 100'000;
constexpr std::size_t kPointReads = 10'000;
constexpr std::size_t kSinglePuts = 10'000;
constexpr std::size_t kDurableBatches = 100;
constexpr std::size_t kDurableBatchSize = 100;
constexpr std::size_t kWriterThreads = 4;

struct Workload {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::vector<std::size_t> randomOrder;
};

const Workload& workload() {
  static const Workload w = [] {
    Workload out;
    std::mt19937_64 random(42);
    out.keys.reserve(kRecords);
    out.values.reserve(kRecords);
    for (std::size_t i = 0; i < kRecords; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "key%06zu", i);
      out.keys.emplace_back(key);
      std::string value(100, ' ');
      for (char& c : value) c = static_cast<char>('!' + random() % 90);  // incompressible text
      out.values.push_back(std::move(value));
    }
    for (std::size_t i = 0; i < kPointReads; ++i) out.randomOrder.push_back(random() % kRecords);
    return out;
  }();
  return w;
}

// A value of the same size but other content, for overwrites.
std::string otherValue(std::size_t i) {
  std::string v = workload().values[i];
  v[0] = v[0] == 'x' ? 'y' : 'x';
  return v;
}

std::array<std::uint8_t, 32> benchKey() {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 1);
  return key;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// --- engines ------------------------------------------------------------------------
// Every engine starts from the same input, the workload's key and value
// strings (the records as the application holds them), and builds what it
// writes from them inside the measured stretch: the peers hand the bytes to
// their calls, the box store builds its keys and values.

class Engine {
 public:
  virtual ~Engine() = default;
  // Every write or batch from open() on is synced before it returns.
  void setDurable(bool durable) { durable_ = durable; }
  virtual void open(const fs::path& dir) = 0;
  virtual void close() = 0;
  // Records [from, to) as one batch / transaction; `overwrite` writes other values.
  void prepareBatch(std::size_t from, std::size_t to, bool overwrite) {
    from_ = from;
    to_ = to;
    overwrite_ = overwrite;
  }
  virtual void writeBatch() = 0;
  // Record i as one write of its own. Safe to call from several threads at once
  // (for distinct i) unless writerFor() is overridden.
  virtual void put(std::size_t i) = 0;
  // Records 0 to count-1 as single writes from `threads` threads (thread t
  // writes t, t + threads, ...): the threads are started and set up here and
  // wait; runWriters() sets them off together and returns when all are done.
  void startWriters(std::size_t threads, std::size_t count) {
    ready_ = std::make_unique<std::latch>(static_cast<std::ptrdiff_t>(threads));
    go_ = std::make_unique<std::latch>(1);
    for (std::size_t t = 0; t < threads; ++t) {
      writers_.emplace_back([this, t, threads, count] {
        const std::function<void(std::size_t)> write = writerFor(t);
        ready_->count_down();
        go_->wait();
        for (std::size_t i = t; i < count; i += threads) write(i);
      });
    }
    ready_->wait();
  }
  void runWriters() {
    go_->count_down();
    for (std::thread& w : writers_) w.join();
    writers_.clear();
  }
  // The point reads of workload().randomOrder; returns the bytes read.
  virtual std::size_t read() = 0;
  // Reads every record after an open; returns the number of records.
  virtual std::size_t scan() = 0;
  virtual void compact(const fs::path& dir) = 0;

  void writeAll(std::size_t from, std::size_t to, bool overwrite = false) {
    prepareBatch(from, to, overwrite);
    writeBatch();
  }

 protected:
  const std::string& valueFor(std::size_t i, std::string& scratch) const {
    if (!overwrite_) return workload().values[i];
    scratch = otherValue(i);
    return scratch;
  }
  std::size_t from_ = 0;
  std::size_t to_ = 0;
  bool overwrite_ = false;
  bool durable_ = false;

 private:
  // What writer thread `t` writes record i with (set up in that thread).
  virtual std::function<void(std::size_t)> writerFor(std::size_t) {
    return [this](std::size_t i) { put(i); };
  }
  std::vector<std::thread> writers_;
  std::unique_ptr<std::latch> ready_;
  std::unique_ptr<std::latch> go_;
};

class ZorelEngine final : public Engine {
 public:
  explicit ZorelEngine(bool encrypted) : encrypted_(encrypted) {}
  void open(const fs::path& dir) override {
    zorel_ = std::make_unique<hc::store::Zorel>();
    zorel_->setLogSink(nullptr);
    zorel_->init(dir);
    box_ = zorel_->openBox("bench", cipher(), hc::store::BoxOptions{.durable = durable_});
  }
  void close() override {
    box_.reset();
    zorel_.reset();
  }
  void writeBatch() override {
    const Workload& w = workload();
    std::string scratch;
    std::vector<std::pair<Key, Value>> batch;
    batch.reserve(to_ - from_);
    for (std::size_t i = from_; i < to_; ++i) batch.emplace_back(w.keys[i], valueFor(i, scratch));
    box_->putAll(std::move(batch));
  }
  void put(std::size_t i) override { box_->put(workload().keys[i], workload().values[i]); }
  std::size_t read() override {
    const Workload& w = workload();
    std::size_t bytes = 0;
    for (const std::size_t i : w.randomOrder) {
      const Value value = box_->get(w.keys[i]);
      bytes += value.as<std::string>().size();
    }
    return bytes;
  }
  // Opening replays the whole file: every frame is checked, decoded and indexed.
  std::size_t scan() override { return box_->length(); }
  void compact(const fs::path&) override { box_->compact(); }

  std::shared_ptr<hc::store::BoxCipher> cipher() const {
    return encrypted_ ? std::make_shared<hc::store::AesBoxCipher>(benchKey()) : nullptr;
  }

  // Writes a box file holding all records and then `overwrites` of them again,
  // frame by frame (a box would compact itself on the way).
  static void writeFileWithObsoleteFrames(const fs::path& file, std::size_t overwrites,
                                          const hc::store::BoxCipher* cipher) {
    const Workload& w = workload();
    hc::store::ValueWriter writer;
    for (std::size_t i = 0; i < kRecords + overwrites; ++i) {
      const std::size_t k = i % kRecords;
      hc::store::zorelFrameWriter(
          writer,
          hc::store::Frame::valueFrame(w.keys[k], i < kRecords ? w.values[k] : otherValue(k)),
          cipher);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(writer.toBytes().data()),
              static_cast<std::streamsize>(writer.offset()));
  }

 private:
  bool encrypted_;
  std::unique_ptr<hc::store::Zorel> zorel_;
  std::shared_ptr<hc::store::Box<>> box_;
};

class SqliteEngine final : public Engine {
 public:
  ~SqliteEngine() override { close(); }
  void open(const fs::path& dir) override {
    fs::create_directories(dir);
    check(sqlite3_open((dir / "bench.sqlite").c_str(), &db_) == SQLITE_OK, "sqlite open");
    prepare(db_);
    exec(db_, "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID");
    check(sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(k, v) VALUES(?, ?)", -1, &insert_,
                             nullptr) == SQLITE_OK,
          "prepare insert");
    check(
        sqlite3_prepare_v2(db_, "SELECT v FROM kv WHERE k = ?", -1, &select_, nullptr) == SQLITE_OK,
        "prepare select");
    dir_ = dir;
  }
  // One connection per thread (a statement cannot be shared); writers take
  // turns on the database's write lock.
  std::function<void(std::size_t)> writerFor(std::size_t) override {
    sqlite3* db = nullptr;
    check(sqlite3_open((dir_ / "bench.sqlite").c_str(), &db) == SQLITE_OK, "sqlite open");
    prepare(db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(k, v) VALUES(?, ?)", -1, &insert,
                             nullptr) == SQLITE_OK,
          "prepare insert");
    // Finalised and closed when the thread lets go of its writer.
    std::shared_ptr<sqlite3_stmt> statement(insert, [db](sqlite3_stmt* st) {
      sqlite3_finalize(st);
      sqlite3_close(db);
    });
    return [this, statement](std::size_t i) {
      insertWith(statement.get(), workload().keys[i], workload().values[i]);
    };
  }
  void close() override {
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
    insert_ = select_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  void writeBatch() override {
    std::string scratch;
    exec("BEGIN");
    for (std::size_t i = from_; i < to_; ++i) insertOne(workload().keys[i], valueFor(i, scratch));
    exec("COMMIT");
  }
  void put(std::size_t i) override { insertOne(workload().keys[i], workload().values[i]); }
  std::size_t read() override {
    const Workload& w = workload();
    std::size_t bytes = 0;
    for (const std::size_t i : w.randomOrder) {
      sqlite3_bind_text(select_, 1, w.keys[i].data(), static_cast<int>(w.keys[i].size()),
                        SQLITE_STATIC);
      check(sqlite3_step(select_) == SQLITE_ROW, "select");
      const std::string value(static_cast<const char*>(sqlite3_column_blob(select_, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
      bytes += value.size();
      sqlite3_reset(select_);
    }
    return bytes;
  }
  std::size_t scan() override {
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db_, "SELECT k, v FROM kv", -1, &all, nullptr);
    std::size_t n = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(all) == SQLITE_ROW) {
      const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
      const std::string value(static_cast<const char*>(sqlite3_column_blob(all, 1)),
                              static_cast<std::size_t>(sqlite3_column_bytes(all, 1)));
      bytes += key.size() + value.size();
      ++n;
    }
    sqlite3_finalize(all);
    benchmark::DoNotOptimize(bytes);
    return n;
  }
  void compact(const fs::path&) override { exec("VACUUM"); }

 private:
  static void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
  }
  void exec(const char* sql) { exec(db_, sql); }
  void prepare(sqlite3* db) const {
    sqlite3_busy_timeout(db, 60'000);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, durable_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  }
  static void insertWith(sqlite3_stmt* insert, const std::string& key, const std::string& value) {
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    check(sqlite3_step(insert) == SQLITE_DONE, "insert");
    sqlite3_reset(insert);
  }
  void insertOne(const std::string& key, const std::string& value) {
    insertWith(insert_, key, value);
  }
  fs::path dir_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

class LevelDbEngine final : public Engine {
 public:
  void open(const fs::path& dir) override {
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* db = nullptr;
    check(leveldb::DB::Open(options, dir.string(), &db).ok(), "leveldb open");
    db_.reset(db);
  }
  void close() override { db_.reset(); }
  void writeBatch() override {
    std::string scratch;
    leveldb::WriteBatch batch;
    for (std::size_t i = from_; i < to_; ++i) batch.Put(workload().keys[i], valueFor(i, scratch));
    check(db_->Write(writeOptions(), &batch).ok(), "leveldb write");
  }
  void put(std::size_t i) override {
    check(db_->Put(writeOptions(), workload().keys[i], workload().values[i]).ok(), "leveldb put");
  }
  std::size_t read() override {
    const Workload& w = workload();
    std::size_t bytes = 0;
    std::string value;
    for (const std::size_t i : w.randomOrder) {
      check(db_->Get(leveldb::ReadOptions(), w.keys[i], &value).ok(), "leveldb get");
      bytes += value.size();
    }
    return bytes;
  }
  std::size_t scan() override {
    std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
    std::size_t n = 0;
    std::size_t bytes = 0;
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
      const std::string key = it->key().ToString();
      const std::string value = it->value().ToString();
      bytes += key.size() + value.size();
      ++n;
    }
    benchmark::DoNotOptimize(bytes);
    return n;
  }
  void compact(const fs::path&) override { db_->CompactRange(nullptr, nullptr); }

 private:
  leveldb::WriteOptions writeOptions() const {
    leveldb::WriteOptions options;
    options.sync = durable_;
    return options;
  }
  std::unique_ptr<leveldb::DB> db_;
};

class LmdbEngine final : public Engine {
 public:
  ~LmdbEngine() override { close(); }
  void open(const fs::path& dir) override {
    fs::create_directories(dir);
    check(mdb_env_create(&env_) == 0, "mdb_env_create");
    mdb_env_set_mapsize(env_, std::size_t{4} << 30);
    check(mdb_env_open(env_, dir.c_str(), durable_ ? 0 : MDB_NOSYNC, 0644) == 0, "mdb_env_open");
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn) == 0, "txn");
    check(mdb_dbi_open(txn, nullptr, 0, &dbi_) == 0, "dbi");
    check(mdb_txn_commit(txn) == 0, "commit");
  }
  void close() override {
    if (env_) mdb_env_close(env_);
    env_ = nullptr;
  }
  void writeBatch() override {
    std::string scratch;
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn) == 0, "txn");
    for (std::size_t i = from_; i < to_; ++i) putIn(txn, workload().keys[i], valueFor(i, scratch));
    check(mdb_txn_commit(txn) == 0, "commit");
  }
  void put(std::size_t i) override {
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn) == 0, "txn");
    putIn(txn, workload().keys[i], workload().values[i]);
    check(mdb_txn_commit(txn) == 0, "commit");
  }
  // One read transaction for all the reads (LMDB's fastest way).
  std::size_t read() override {
    const Workload& w = workload();
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn) == 0, "txn");
    std::size_t bytes = 0;
    for (const std::size_t i : w.randomOrder) {
      MDB_val k{w.keys[i].size(), const_cast<char*>(w.keys[i].data())};
      MDB_val v{};
      check(mdb_get(txn, dbi_, &k, &v) == 0, "mdb_get");
      const std::string value(static_cast<const char*>(v.mv_data), v.mv_size);
      bytes += value.size();
    }
    mdb_txn_abort(txn);
    return bytes;
  }
  std::size_t scan() override {
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn) == 0, "txn");
    MDB_cursor* cursor = nullptr;
    mdb_cursor_open(txn, dbi_, &cursor);
    MDB_val k{};
    MDB_val v{};
    std::size_t n = 0;
    std::size_t bytes = 0;
    while (mdb_cursor_get(cursor, &k, &v, MDB_NEXT) == 0) {
      const std::string key(static_cast<const char*>(k.mv_data), k.mv_size);
      const std::string value(static_cast<const char*>(v.mv_data), v.mv_size);
      bytes += key.size() + value.size();
      ++n;
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    benchmark::DoNotOptimize(bytes);
    return n;
  }
  // A compacting copy, the way LMDB drops free pages.
  void compact(const fs::path& dir) override {
    const fs::path copy = dir / "compacted";
    fs::remove_all(copy);
    fs::create_directories(copy);
    check(mdb_env_copy2(env_, copy.c_str(), MDB_CP_COMPACT) == 0, "mdb_env_copy2");
  }

 private:
  void putIn(MDB_txn* txn, const std::string& key, const std::string& value) {
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{value.size(), const_cast<char*>(value.data())};
    check(mdb_put(txn, dbi_, &k, &v, 0) == 0, "mdb_put");
  }
  MDB_env* env_ = nullptr;
  MDB_dbi dbi_ = 0;
};

const std::vector<std::string>& engineNames() {
  static const std::vector<std::string> names{"zorel", "zorel_aes", "sqlite", "leveldb", "lmdb"};
  return names;
}

std::unique_ptr<Engine> makeEngine(const std::string& name) {
  if (name == "zorel") return std::make_unique<ZorelEngine>(false);
  if (name == "zorel_aes") return std::make_unique<ZorelEngine>(true);
  if (name == "sqlite") return std::make_unique<SqliteEngine>();
  if (name == "leveldb") return std::make_unique<LevelDbEngine>();
  if (name == "lmdb") return std::make_unique<LmdbEngine>();
  throw std::invalid_argument("unknown engine " + name);
}

// --- fixtures -------------------------------------------------------------------------

fs::path benchRoot() {
  static const fs::path root = [] {
    const char* base = std::getenv("HC_BENCH_DIR");
    fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) /
                   ("store-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return root;
}

// A store holding all records, built once per engine and copied from there.
fs::path filledTemplate(const std::string& engine, std::size_t overwrites) {
  const fs::path dir = benchRoot() / ("template-" + engine + "-" + std::to_string(overwrites));
  if (fs::exists(dir)) return dir;
  if (engine.starts_with("zorel") && overwrites > 0) {
    fs::create_directories(dir);
    auto cipher = ZorelEngine(engine == "zorel_aes").cipher();
    ZorelEngine::writeFileWithObsoleteFrames(dir / "bench.zorel", overwrites, cipher.get());
    return dir;
  }
  auto e = makeEngine(engine);
  e->open(dir);
  e->writeAll(0, kRecords);
  if (overwrites > 0) e->writeAll(0, overwrites, true);
  e->close();
  return dir;
}

fs::path freshCopy(const fs::path& from, const std::string& name) {
  const fs::path to = benchRoot() / name;
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  return to;
}

void PointReads(benchmark::State& state, const std::string& engine) {
  const fs::path dir = freshCopy(filledTemplate(engine, 0), "reads-" + engine);
  auto e = makeEngine(engine);
  e->open(dir);
  for (auto _ : state) benchmark::DoNotOptimize(e->read());
  e->close();
  fs::remove_all(dir);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPointReads));
}

// --- measured in a fresh process ------------------------------------------------------
// Writes, reopens and compactions start from an untouched heap, as they do in a
// process that has just started; this binary runs again as
// `store_bench --child <operation> <engine> <dir>` and prints the seconds it measured:
// elapsed, and the processor time of the whole process (all threads) over the same
// stretch, which leaves out time spent waiting for a processor on a busy machine.

struct Measured {
  double seconds = 0;
  double cpuSeconds = 0;
};

class Stopwatch {
 public:
  void start() {
    wall_ = std::chrono::steady_clock::now();
    cpu_ = cpuNow();
  }
  void stop() {
    measured_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    measured_.cpuSeconds = cpuNow() - cpu_;
  }
  const Measured& measured() const { return measured_; }

 private:
  static double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  std::chrono::steady_clock::time_point wall_;
  double cpu_ = 0;
  Measured measured_;
};

Measured runChild(const std::string& operation, const std::string& engine, const fs::path& dir) {
  int out[2];
  check(pipe(out) == 0, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = "/proc/self/exe";
  std::string flag = "--child";
  std::string op = operation;
  std::string name = engine;
  std::string path = dir.string();
  char* argv[] = {self.data(), flag.data(), op.data(), name.data(), path.data(), nullptr};
  pid_t pid = -1;
  check(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0, "spawn");
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char buffer[64] = {};
  const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  check(n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0, "benchmark child failed");
  Measured measured;
  char* rest = nullptr;
  measured.seconds = std::strtod(buffer, &rest);
  measured.cpuSeconds = std::strtod(rest, nullptr);
  return measured;
}

int childMain(const std::string& operation, const std::string& engine, const fs::path& dir) {
  workload();  // the caller's data: not measured
  auto e = makeEngine(engine);
  Stopwatch watch;
  if (operation == "batch-write") {
    e->open(dir);
    e->prepareBatch(0, kRecords, false);
    watch.start();
    e->writeBatch();
    watch.stop();
  } else if (operation == "reopen") {
    watch.start();
    e->open(dir);
    const std::size_t n = e->scan();
    watch.stop();
    if (n != kRecords) return 1;
  } else if (operation == "single-puts") {
    e->open(dir);
    watch.start();
    for (std::size_t i = 0; i < kSinglePuts; ++i) e->put(i);
    watch.stop();
  } else if (operation == "durable-puts" || operation == "durable-threads") {
    e->setDurable(true);
    e->open(dir);
    if (operation == "durable-puts") {
      watch.start();
      for (std::size_t i = 0; i < kSinglePuts; ++i) e->put(i);
      watch.stop();
    } else {
      e->startWriters(kWriterThreads, kSinglePuts);  // each thread set up and waiting
      watch.start();
      e->runWriters();
      watch.stop();
    }
  } else if (operation == "durable-batches") {
    e->setDurable(true);
    e->open(dir);
    watch.start();
    for (std::size_t b = 0; b < kDurableBatches; ++b)
      e->writeAll(b * kDurableBatchSize, (b + 1) * kDurableBatchSize);
    watch.stop();
  } else if (operation == "compaction") {
    e->open(dir);
    watch.start();
    e->compact(dir);
    watch.stop();
  } else {
    return 2;
  }
  e->close();
  std::printf("%.9f %.9f\n", watch.measured().seconds, watch.measured().cpuSeconds);
  return 0;
}

// Runs `operation` in a fresh process per iteration, on a fresh copy of
// `templateDir` (or an empty folder).
void InChild(benchmark::State& state, const std::string& operation, const std::string& engine,
             std::optional<fs::path> templateDir, std::size_t items) {
  const fs::path dir = benchRoot() / (operation + "-" + engine);
  double cpuSeconds = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    if (templateDir) fs::copy(*templateDir, dir, fs::copy_options::recursive);
    const Measured measured = runChild(operation, engine, dir);
    state.SetIterationTime(measured.seconds);
    cpuSeconds += measured.cpuSeconds;
  }
  fs::remove_all(dir);
  state.counters["cpu_ms"] =
      benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
  if (items > 0) state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
    return childMain(argv[2], argv[3], argv[4]);
  workload();

  auto inChild = [](const char* group, const char* operation, std::size_t items,
                    std::size_t templateOverwrites, bool withTemplate, int iterations) {
    for (const std::string& engine : engineNames()) {
      benchmark::RegisterBenchmark((std::string(group) + "/" + engine).c_str(),
                                   [=](benchmark::State& state) {
                                     std::optional<fs::path> templ;
                                     if (withTemplate)
                                       templ = filledTemplate(engine, templateOverwrites);
                                     InChild(state, operation, engine, templ, items);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(iterations);
    }
  };
  inChild("BatchWrite", "batch-write", kRecords, 0, false, 5);
  for (const std::string& engine : engineNames()) {
    benchmark::RegisterBenchmark(("PointReads/" + engine).c_str(), PointReads, engine)
        ->Unit(benchmark::kMicrosecond);
  }
  inChild("Reopen", "reopen", kRecords, 0, true, 5);
  inChild("SinglePuts", "single-puts", kSinglePuts, 0, false, 5);
  // Every record written twice: half the frames of the file are obsolete.
  inChild("Compaction", "compaction", 0, kRecords, true, 3);
  // Synced writes: 10,000 flushes to the disk take seconds, so one iteration says enough;
  // the 100 of the batches take a fraction of that.
  inChild("DurablePuts", "durable-puts", kSinglePuts, 0, false, 1);
  inChild("DurableBatches", "durable-batches", kDurableBatches * kDurableBatchSize, 0, false, 5);
  inChild("DurableThreads", "durable-threads", kSinglePuts, 0, false, 1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(benchRoot(), ignored);
  return 0;
}
