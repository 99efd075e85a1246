// The front desk's local patient search over 20,000 stored patients: the
// whole encrypted "patients_ssot" box read and matched (what every search at
// the desk does), beside the same match over records already in memory.
// Figures in bench/README.md.

#include "core/app_logger.h"
#include "core/offline/patient_local_repository.h"
#include "core/platform/secure_storage.h"
#include "core/storage/encrypted_storage.h"
#include "support/await.h"

#include "store/zorel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Twenty times the 1,000 different names, which is where the 20 hits of the name query come from.
constexpr int kPatients = 20000;

// Gives the encrypted storage a place for its secrets that lives only as long as this process.
class MemoryStorage final : public hc::SecureStorage {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    auto it = values.constFind(key);
    co_return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<> write(QString key, QString value) override {
    values.insert(key, value);
    co_return;
  }
  QCoro::Task<> remove(QString key) override {
    values.remove(key);
    co_return;
  }
  QMap<QString, QString> values;
};

// Names that repeat every 1,000 patients, so that a name query finds 20 of
// them; phones and national ids unique.
hc::Json demoPatient(int i) {
  static const char* const kFirst[] = {"Ali",  "Mona", "Khaled", "Huda",  "Saeed",
                                       "Amal", "Omar", "Fatima", "Yahya", "Salma"};
  // Patient 1042 becomes "Khaled Patient042". As 1,000 is a multiple of 10, the first name repeats
  // in step with the number, so whole names recur and not just their endings.
  const QString name = QStringLiteral("%1 Patient%2")
                           .arg(QLatin1String(kFirst[i % 10]))
                           .arg(i % 1000, 3, 10, QLatin1Char('0'));
  hc::PatientRecord p;
  p.patientId = QStringLiteral("p-%1").arg(i, 6, 10, QLatin1Char('0'));
  p.fullName = name;
  // Padded to seven digits: patient 12345 gets 770012345, the number that the phone query looks
  // for.
  p.phone = QStringLiteral("77%1").arg(i, 7, 10, QLatin1Char('0'));
  p.gender = i % 2 ? QStringLiteral("F") : QStringLiteral("M");
  p.age = 20 + i % 60;
  p.nationalId = QStringLiteral("NID%1").arg(i, 8, 10, QLatin1Char('0'));
  p.governorate = QStringLiteral("Sana'a");
  return hc::patientToJson(p);
}

// The application's storage over a temporary folder, with the patients stored.
struct Rig {
  // Storage is opened, mounted and installed, in that order, before the box is filled. All
  // patients go in with one putAll(), keyed by their patient id.
  Rig() {
    hc::EncryptedStorage::Options options;
    options.secureStorage = std::make_shared<MemoryStorage>();
    options.folders = hc::StorageFolders{dir.path() + QStringLiteral("/support"),
                                         dir.path() + QStringLiteral("/documents")};
    options.flavor = hc::AppFlavor::veltaris;
    options.zorel = &zorel;
    storage = std::make_shared<hc::EncryptedStorage>(std::move(options));
    hc::test::await(storage->openEncryptedStorage());
    hc::test::await(storage->mountCoreBoxes());
    hc::installEncryptedStorage(storage);
    std::vector<std::pair<QString, hc::Json>> rows;
    rows.reserve(kPatients);
    for (int i = 0; i < kPatients; ++i) {
      hc::Json row = demoPatient(i);
      // The key is read before the row is emptied: std::move is only a cast, and the move itself
      // happens inside emplace_back(), after both arguments are evaluated.
      rows.emplace_back(hc::textFormQ(row["patient_id"]), std::move(row));
    }
    hc::openCacheBox("patients_ssot").putAll(rows);
  }

  QTemporaryDir dir;
  hc::store::Zorel zorel;
  std::shared_ptr<hc::EncryptedStorage> storage;
  // Built before the constructor's body runs, so before the storage is installed; it is first
  // asked for patients once the Rig is complete.
  hc::PatientLocalRepository repository{nullptr, hc::defaultUuidGenerator(),
                                        hc::patientSsotRepository()};
};

// One filled store for all benchmarks. The searches only read it, so their order does not matter.
Rig& rig() {
  static Rig r;
  return r;
}

// The queries: a name (20 hits), a phone's digits (1 hit) and nothing.
const char* const kQueries[] = {"patient042", "770012345", "nobody"};

void BM_LocalSearchFromBox(benchmark::State& state) {
  // The range picks the query: 0, 1 and 2 are the indexes into kQueries, and DenseRange below must
  // stay within them.
  const QString query = QLatin1String(kQueries[state.range(0)]);
  std::size_t found = 0;
  for (auto _ : state) {
    found = rig().repository.searchLocal(query).size();
    benchmark::DoNotOptimize(found);
  }
  // Shows whether the search did its work: 20, 1 and 0 are expected for the three queries.
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_LocalSearchFromBox)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same match over the records read once beforehand.
void BM_InMemoryScan(benchmark::State& state) {
  const QString needle = QLatin1String(kQueries[state.range(0)]);
  // Read and decoded once, outside the timed loop, so that only the matching and the copying of
  // hits is measured.
  const std::vector<hc::PatientRecord> all = rig().repository.localPatients();
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<hc::PatientRecord> hits;
    for (const hc::PatientRecord& p : all) {
      // The same three fields for every record, ignoring case, so "patient042" finds "Patient042".
      // A record without a national id counts as an empty text, which contains none of the
      // queries.
      if (p.fullName.contains(needle, Qt::CaseInsensitive) ||
          p.phone.contains(needle, Qt::CaseInsensitive) ||
          p.nationalId.value_or(QString()).contains(needle, Qt::CaseInsensitive)) {
        hits.push_back(p);
      }
    }
    found = hits.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_InMemoryScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  hc::appLogger().setConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  // Fills the store now; otherwise the first benchmark to call rig() would pay for storing 20,000
  // patients.
  rig();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The rig is static and is destroyed only after main() returns, so the process-wide reference to
  // its storage is dropped here first.
  hc::installEncryptedStorage(nullptr);
  return 0;
}
