// Four screens whose lists grow with the facility, opened offscreen with 500,
// 5,000 and 20,000 rows: the doctor's dashboard (the worklist), the patient
// directory, the front desk's queue and the laboratory's requisition dossier
// (its results). For each, the time from opening the screen to the first
// paint that shows rows; the time to scroll from top to bottom by dragging
// the scroll bar (one position per pixel of the bar, each painted) and, apart,
// a view at a time (every row painted once); and the memory the process took
// on for it. Figures in bench/README.md.
//
// Every case runs in a fresh process (the binary starts itself again with
// --child <screen> <rows>), so each starts from a heap that has held nothing
// else; the parent gives a child --limit seconds (120 unless given) and
// reports a case that is not done by then as not done.
//
// The rows come from a fake repository (the practice screens) or from the
// loopback server behind the screen's own repository (the front desk and the
// laboratory, whose repositories are not interfaces): the replies are
// prepared before the clock starts, the parsing of them is timed.

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/platform/secure_storage.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "core/theme/ui/theme_widgets.h"
#include "fake_doctor_emr_repository.h"
#include "features/lab/data/lis_report_repository.h"
#include "features/lab/state/lis_workbench_controller.h"
#include "features/lab/ui/lis_dossier_screen.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/doctor_dashboard_screen.h"
#include "features/practice/ui/emr_patient_directory_screen.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/ui/front_desk_screen.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "support/await.h"
#include "support/fake_auth_repository.h"
#include "support/loopback_server.h"

#include "store/zorel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using hc::Json;
using hc::test::LoopbackServer;
using hc::test::Reply;
using hc::test::ServerJson;

// Each name travels to the child as text and is compared again in prepare() and open(). In both,
// the last branch takes whatever is not dashboard, directory or queue, so a new screen needs its
// own branch in each as well as its name here.
const char* const kScreens[] = {"dashboard", "directory", "queue", "lab"};
// Crossed with the screens this gives 4 x 3 = 12 cases, each registered by main().
const int kRowCounts[] = {500, 5'000, 20'000};
// In seconds and used by the parent alone: main() may replace it from the command line before any
// case runs, and runCase() turns it into milliseconds.
int limitSeconds = 120;

// Keeps the secrets in a plain map, and its coroutines finish without suspending, so no case waits
// for a system keyring. The map is public so that prepare() can seed a session without awaiting
// writes.
class MemoryStorage final : public hc::SecureStorage {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    auto it = values.constFind(key);
    // An absent key gives nullopt, which a caller can tell apart from a stored empty string.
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

// The resident memory of this process, in MiB.
double residentMib() {
  QFile statm(u"/proc/self/statm"_s);
  // An unreadable file gives 0 instead of stopping the run. The figures are differences of such
  // readings, so they then come out as 0 too.
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  // The second field of statm is the resident set, counted in pages. With pages of 4,096 bytes,
  // 25,600 pages are 104,857,600 bytes, or 100 MiB.
  return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Row builders index this with i % 8, so the modulus and the number of names have to change
// together.
const char* const kNames[] = {"Huda Saleh",  "Ali Omar",   "Mona Fadel",  "Khaled Nasser",
                              "Amal Hakimi", "Omar Saeed", "Salma Yahya", "Fatima Noor"};

// --- the rows ----------------------------------------------------------------------

Json appointmentRow(int i) {
  // Of every four rows two are scheduled, one is waiting and one is with the doctor. The queue
  // case splits its rows on that last status.
  static const char* const kStatuses[] = {"scheduled", "waiting", "with_doctor", "scheduled"};
  // The ids count from 1 but the patient number from 0: row 0 is appointment 1 of patient P-0. The
  // phone's last part runs from 1000 to 9999, which keeps the length constant and repeats after
  // 9,000 rows.
  Json row{{"id", i + 1},
           {"appointment_id", i + 1},
           {"queue_number", i + 1},
           {"time_slot", "09:30"},
           {"doctor_name", "Amal Nasser"},
           {"status", kStatuses[i % 4]},
           {"patient",
            {{"patient_id", u"P-%1"_s.arg(i).toStdString()},
             {"full_name", kNames[i % 8]},
             {"phone", u"77700%1"_s.arg(1000 + i % 9000).toStdString()},
             {"allergies", i % 5 == 0 ? "Penicillin" : ""}}}};
  // A third of the rows carry vitals, so the list mixes rows with and without them.
  if (i % 3 == 0) {
    row["vitals_systolic_bp"] = 120;
    row["vitals_diastolic_bp"] = 80;
    row["vitals_temperature"] = 37.2;
  }
  return row;
}

// Goes through the application's own patientFromJson(), so the fake hands out records as parsing
// makes them; this happens in prepare(), before the clock. The moduli differ to vary the rows: row
// 0 has an allergy, a condition and no governorate, while row 1 has only the governorate.
hc::PatientRecord patientRow(int i) {
  return hc::patientFromJson(Json{{"patient_id", u"P-%1"_s.arg(i).toStdString()},
                                  {"full_name", kNames[i % 8]},
                                  {"phone", u"77700%1"_s.arg(1000 + i % 9000).toStdString()},
                                  {"gender_display", i % 2 ? "Female" : "Male"},
                                  {"age", 20 + i % 60},
                                  {"governorate", i % 4 ? "Aden" : ""},
                                  {"allergies", i % 5 == 0 ? "Penicillin" : ""},
                                  {"chronic_conditions", i % 7 == 0 ? "Asthma" : ""}});
}

// Builds ServerJson because the row goes into a server reply. The value climbs from 4.0 to 8.9 and
// starts again every 50 rows, while the flag follows its own cycle of eight and is not worked out
// from the value: row 1 is 4.1 with flag H.
ServerJson resultRow(int i) {
  static const char* const kFlags[] = {"N", "H", "L", "N", "HH", "N", "D", "N"};
  return {{"id", i + 1},
          {"analyte_name", u"Analyte %1"_s.arg(i).toStdString()},
          {"analyte_code", u"A%1"_s.arg(i).toStdString()},
          {"unit", "mmol/L"},
          {"analyzer_name", "Cobas"},
          {"numeric_value", 4.0 + (i % 50) / 10.0},
          {"flag", kFlags[i % 8]}};
}

// --- one screen in a child process ---------------------------------------------------

struct Child {
  QString screen;
  int rows = 0;
  // Declared before the store and the storage, so it is destroyed after them and the folder
  // outlives the files they keep in it.
  QTemporaryDir dir;
  // The storage options hold the address of this member, so a Child has to stay where it was
  // built.
  hc::store::Zorel zorel;
  std::shared_ptr<MemoryStorage> secrets = std::make_shared<MemoryStorage>();
  std::shared_ptr<hc::EncryptedStorage> storage;
  // Only the queue and the laboratory get replies from it, but the client takes its address in
  // every case.
  LoopbackServer server;
  std::shared_ptr<hc::ApiClient> client;
  std::shared_ptr<hc::test::FakeDoctorEmrRepository> doctorRepo;
  // Serves the patient directory as well as the dashboard; it stays null for the other two
  // screens, as does auth.
  std::unique_ptr<hc::DoctorDashboardNotifier> dashboard;
  std::unique_ptr<hc::AuthNotifier> auth;
  std::unique_ptr<hc::Router> router;
  std::shared_ptr<hc::ReceptionRepository> reception;
  std::unique_ptr<hc::ReceptionNotifier> desk;
  std::shared_ptr<hc::LisReportRepository> lab;

  // Sets up everything but the screen; the replies hold `rows` rows.
  void prepare() {
    hc::EncryptedStorage::Options options;
    options.secureStorage = secrets;
    // Both folders lie inside the temporary one, which QTemporaryDir deletes with its contents, so
    // a case starts with an empty store.
    options.folders = hc::StorageFolders{dir.path() + u"/support"_s, dir.path() + u"/documents"_s};
    options.flavor = hc::AppFlavor::veltaris;
    options.zorel = &zorel;
    storage = std::make_shared<hc::EncryptedStorage>(std::move(options));
    // Each await runs its task to the end before the next line, so the storage is open before its
    // boxes are mounted and mounted before it is installed for the rest of the process.
    hc::test::await(storage->openEncryptedStorage());
    hc::test::await(storage->mountCoreBoxes());
    hc::installEncryptedStorage(storage);

    // A second map, apart from the one behind the encrypted storage. Token and role are in it
    // before the session manager is initialised with it.
    auto session = std::make_shared<MemoryStorage>();
    session->values.insert(hc::session_keys::accessToken, u"access-1"_s);
    session->values.insert(hc::session_keys::userRole, u"DOCTOR"_s);
    hc::SessionManager::initialize(session);
    // One fixed language for every case, so that text widths, and with them the layout, do not
    // follow the machine's settings.
    hc::test::await(hc::LocaleNotifier::instance().setLanguage(u"en"_s));

    hc::ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The key is the loopback server's own, so both ends work with the same one; the version and
    // the clock offset are constants.
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<hc::ApiClient>(std::move(config), hc::SessionManager::instance(),
                                             hc::appClock());
    // The factory captures this, so the Child must live as long as anything may ask the locator
    // for the client. runChild() keeps it on its stack for the whole case.
    hc::serviceLocator().registerLazySingleton<hc::ApiClient>([this] { return client; });

    router =
        std::make_unique<hc::Router>(hc::appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
    // Both practice screens share one repository and one notifier, so either case prepares the
    // appointments and the patients although it shows only one of the lists.
    if (screen == u"dashboard"_s || screen == u"directory"_s) {
      doctorRepo = std::make_shared<hc::test::FakeDoctorEmrRepository>();
      Json list = Json::array();
      for (int i = 0; i < rows; ++i) list.push_back(appointmentRow(i));
      // The rows are filed under the day on which the process runs. The totals are set from the
      // row count and not counted from the statuses: 500 rows give 500 for the day and 250
      // pending.
      doctorRepo->days[QDate::currentDate().toString(Qt::ISODate)] =
          Json{{"appointments", std::move(list)},
               {"kpis", {{"total_for_day", rows}, {"pending_count", rows / 2}}}};
      std::vector<hc::PatientRecord> patients;
      patients.reserve(static_cast<std::size_t>(rows));
      for (int i = 0; i < rows; ++i) patients.push_back(patientRow(i));
      // Filed as the answer to a search without text, which therefore returns every patient.
      doctorRepo->searchResults[QString()] = std::move(patients);
      dashboard =
          std::make_unique<hc::DoctorDashboardNotifier>(hc::DoctorDashboardNotifier::Dependencies{
              .repository = doctorRepo,
              .session = hc::SessionManager::instance(),
              .catalogs = []() -> std::shared_ptr<hc::ClinicalCatalogRepository> {
                // No catalogue repository exists in this process; a request for one ends in this
                // exception.
                throw std::runtime_error("no catalogues here");
              }});
      // Signing in is faked as well: no server stands behind the repository, and the profile
      // callback finishes at once.
      auth = std::make_unique<hc::AuthNotifier>(
          std::make_shared<hc::test::FakeAuthRepository>(), hc::SessionManager::instance(), nullptr,
          [](std::optional<hc::UserProfile>) -> QCoro::Task<> { co_return; });
    } else if (screen == u"queue"_s) {
      ServerJson current = ServerJson::array();
      ServerJson waiting = ServerJson::array();
      for (int i = 0; i < rows; ++i) {
        // The row crosses from Json to ServerJson as text, dumped and parsed again. With 500 rows,
        // 125 land in current and 375 in waiting.
        const Json row = appointmentRow(i);
        (row["status"] == "with_doctor" ? current : waiting)
            .push_back(ServerJson::parse(row.dump()));
      }
      // Only this reply grows with the row count. The tasks, shift, doctors and notifications
      // below get small fixed answers, so they weigh the same in each queue case.
      server.on("GET", u"/api/queue/live/"_s,
                Reply::success({{"current", current}, {"waiting", waiting}, {"total", rows}}));
      server.on("GET", u"/api/queue/tasks/"_s, Reply::success(ServerJson::array()));
      server.on("GET", u"/api/hospital/cashier/shifts/"_s, Reply::success(nullptr));
      server.on("GET", u"/api/catalog/doctors/"_s,
                Reply::success({{{"id", 5}, {"full_name", "Amal Nasser"}}}));
      server.on("GET", u"/api/notifications/"_s, Reply::success(ServerJson::array()));
      // There is no outbox and offline always answers false, so the repository is told that it is
      // online.
      reception = std::make_shared<hc::ReceptionRepository>(hc::ReceptionRepository::Dependencies{
          .channel = {.client = client,
                      .outbox = nullptr,
                      .session = &hc::SessionManager::instance(),
                      .offline = [] { return false; }}});
      // The hub callbacks do nothing, so starting or stopping the hub through them costs no time
      // here.
      desk = std::make_unique<hc::ReceptionNotifier>(
          hc::ReceptionNotifier::Dependencies{.repository = reception,
                                              .patients = nullptr,
                                              .session = &hc::SessionManager::instance(),
                                              .startHub = []() -> QCoro::Task<> { co_return; },
                                              .stopHub = [] {}});
    } else {
      ServerJson results = ServerJson::array();
      for (int i = 0; i < rows; ++i) results.push_back(resultRow(i));
      // All results hang on one specimen, which makes the dossier a single long list.
      ServerJson tube{{"id", 1},
                      {"accession_barcode", "ACC-1"},
                      {"tube_color", "Lavender"},
                      {"status", "received"},
                      {"results", std::move(results)}};
      // The 7 in the path has to match the requisition that open() loads and shows; the reply is
      // stored for this path only.
      server.on("GET", u"/api/lis/requisitions/7/workbench-dossier/"_s,
                Reply::json(200, {{"id", 7},
                                  {"requisition_number", "REQ-7"},
                                  {"status", "in_progress"},
                                  {"priority", "routine"},
                                  {"patient", {{"full_name", "Amal Saleh"}, {"phone", "777123"}}},
                                  {"ordering_doctor", {{"full_name", "Dr. Omar"}}},
                                  {"specimens", {tube}}}));
      lab = std::make_shared<hc::LisReportRepository>(client);
    }
  }

  // The screen, its scrolling page's name and the name of its row widgets.
  struct Opened {
    // Created with new and without a parent: the caller owns it, and runChild() puts it into a
    // unique_ptr at once.
    QWidget* screen;
    // Both names are Qt object names, looked up in the finished widget tree. If a screen renames
    // its row widget, showsRows() never finds one and the case runs until the parent's limit.
    QString page;
    QString row;
  };
  // Needs prepare() for the same screen first, because it dereferences the router and the
  // notifiers made there. It runs inside the timed stretch, so it should do no set-up that belongs
  // before the clock.
  Opened open() {
    if (screen == u"dashboard"_s) {
      return {
          new hc::DoctorDashboardScreen({.router = *router, .notifier = *dashboard, .auth = *auth}),
          u"dashboardScroll"_s, u"worklistRow"_s};
    }
    if (screen == u"directory"_s) {
      return {new hc::EmrPatientDirectoryScreen(
                  {.router = router.get(), .notifier = *dashboard, .auth = *auth}),
              u"directoryList"_s, u"patientCard"_s};
    }
    if (screen == u"queue"_s) {
      return {new hc::FrontDeskScreen(*router, hc::FrontDeskScreen::queueTab, desk.get()),
              u"queueScroll"_s, u"queueCard"_s};
    }
    auto controller = std::make_unique<hc::LisWorkbenchController>(lab);
    // The load is started but not awaited; it goes on while runChild() processes events, so
    // request and parsing count towards the first paint. Moving the unique_ptr into the screen
    // afterwards leaves the controller at the same address, so the running task stays valid.
    hc::fireAndForget(controller->loadDossier(7));
    return {new hc::LisDossierScreen(std::move(controller), 7, nullptr, nullptr),
            u"dossierScroll"_s, u"resultCard"_s};
  }
};

// Qt calls a widget visible only when all its ancestors are shown too, so this stays false until
// the window itself is shown. It does not ask whether the row lies within the viewport.
bool showsRows(const QWidget* screen, const QString& rowName) {
  for (const QWidget* row : screen->findChildren<QWidget*>(rowName)) {
    if (row->isVisible()) return true;
  }
  return false;
}

// Runs one case in order: prepare, warm up, read the memory, open and paint, drag, page, print.
// The order matters because each memory figure is a difference from the reading taken just before
// the screen is opened.
int runChild(const QString& screen, int rows) {
  Child child;
  child.screen = screen;
  child.rows = rows;
  child.prepare();
  // A first window painted before the clock: fonts, icons and the style
  // sheet are loaded once for every case alike.
  {
    QWidget warm;
    warm.resize(200, 100);
    warm.show();
    warm.repaint();
  }
  // Clears what the warm-up window left in the event queue, so that it is not charged to the
  // screen.
  QCoreApplication::processEvents();
  // Taken after prepare(), so the prepared rows and replies are already part of the baseline and
  // only what the screen adds is counted.
  const double before = residentMib();

  QElapsedTimer clock;
  clock.start();
  const Child::Opened opened = child.open();
  std::unique_ptr<QWidget> window(opened.screen);
  // A fixed size keeps the cases comparable: the viewport's height sets both the number of drag
  // positions and the length of a page step.
  window->resize(1280, 820);
  window->show();
  // Replies and layouts arrive through the event loop, so it has to turn until a row appears. Each
  // pass handles events for at most 5 ms before looking again. The loop has no limit of its own;
  // the parent's ends a case that never shows a row.
  while (!showsRows(window.get(), opened.row)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // repaint() paints before it returns, whereas update() would only schedule it, so the clock is
  // read after the paint.
  window->repaint();
  const double firstPaintMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  const double afterPaint = residentMib();

  auto* page = window->findChild<QScrollArea*>(opened.page);
  // The value -1 stays in the output when no scroll area of that name is found, which sets it
  // apart from a measured time.
  double dragMs = -1;
  double pagesMs = -1;
  if (page) {
    QScrollBar* bar = page->verticalScrollBar();
    // At the end: let pending layouts run, the list may still grow.
    const auto settleAtEnd = [bar] {
      // Up to three rounds of events, given up as soon as the bar is no longer at its end. If a
      // layout raises the maximum from 9,000 to 9,600 while the value stays at 9,000, this returns
      // false and the caller scrolls on.
      for (int round = 0; round < 3 && bar->value() == bar->maximum(); ++round)
        QCoreApplication::processEvents();
      return bar->value() == bar->maximum();
    };
    // The scroll bar dragged from top to bottom: one position per pixel of
    // the bar, each painted.
    clock.restart();
    // The viewport's height stands for the bar's length; at least 1, because the share below
    // divides by it.
    const int positions = std::max(1, page->viewport()->height());
    // Goes to stderr, which the parent passes through, because stdout carries the figures that it
    // parses.
    if (qEnvironmentVariableIsSet("HC_BENCH_TRACE"))
      std::fprintf(stderr, "bar %d high, range %d, view %d\n", bar->height(), bar->maximum(),
                   page->viewport()->height());
    // With 800 positions and a maximum of 40,000, step 1 goes to 50, step 400 to 20,000 and step
    // 800 to the end. Past that the share stays at 1, so each further step jumps to the current
    // maximum until the list stops growing.
    for (int step = 1;; ++step) {
      const double share = std::min(1.0, static_cast<double>(step) / positions);
      // The maximum is read anew at each step because the list may grow during the drag; adding
      // 0.5 rounds to the nearest position.
      bar->setValue(static_cast<int>(share * bar->maximum() + 0.5));
      page->viewport()->repaint();
      if (share >= 1.0 && settleAtEnd()) break;
    }
    dragMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    // A view at a time from the top: every row painted once.
    if (qEnvironmentVariableIsSet("HC_BENCH_ONLY_DRAG")) bar->setValue(bar->maximum());
    // The way back to the top and the events it causes are handled before the clock restarts, so
    // they count in neither scroll time.
    bar->setValue(0);
    QCoreApplication::processEvents();
    clock.restart();
    for (;;) {
      if (bar->value() < bar->maximum()) {
        // QScrollBar clamps the value, so the last step may be shorter: from 900 with a view of
        // 400 and a maximum of 1,000 it goes to 1,000. If the list grows there, the value is below
        // the maximum again and the loop goes on.
        bar->setValue(bar->value() + page->viewport()->height());
        page->viewport()->repaint();
      } else if (settleAtEnd()) {
        break;
      }
    }
    pagesMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  }
  const double afterScroll = residentMib();
  // One line of name=value pairs separated by spaces. runCase() looks the names up as spelled
  // here, so both sides change together. Both memory figures count from the same baseline, so the
  // second includes the first.
  std::printf(
      "first_paint_ms=%.1f scroll_ms=%.1f page_scroll_ms=%.1f added_mib=%.1f "
      "added_after_scroll_mib=%.1f\n",
      firstPaintMs, dragMs, pagesMs, afterPaint - before, afterScroll - before);
  std::fflush(stdout);
  // The window goes first, while the router, notifiers and repositories it was built on still
  // exist in child.
  window.reset();
  return 0;
}

// --- the parent ------------------------------------------------------------------

QString selfPath;

// Runs one child per iteration and turns its line of figures into the benchmark's time and
// counters. A timeout or a failed child marks the case as an error and ends it without figures.
void runCase(benchmark::State& state, const QString& screen, int rows) {
  for (auto _ : state) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program name and these three arguments make the argc of 4 by which main() recognises a
    // child.
    child.start(selfPath, {u"--child"_s, screen, QString::number(rows)});
    if (!child.waitForFinished(limitSeconds * 1000)) {
      child.kill();
      // Waits for the killed process to end before the QProcess object is destroyed.
      child.waitForFinished();
      state.SkipWithError((u"not done within %1"_s.arg(limitSeconds).toStdString() + " s").c_str());
      return;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QMap<QString, double> figures;
    for (const QString& pair : out.split(u' ', Qt::SkipEmptyParts)) {
      const QStringList kv = pair.split(u'=');
      // A piece such as "scroll_ms=812.4" splits into name and number; anything without exactly
      // one equals sign is skipped.
      if (kv.size() == 2) figures.insert(kv[0], kv[1].toDouble());
    }
    if (child.exitCode() != 0 || !figures.contains(u"first_paint_ms"_s)) {
      state.SkipWithError("the child failed");
      return;
    }
    // Google Benchmark takes seconds here: 250 ms become 0.25. Only the first paint is the case's
    // time; the other figures go along as counters in their own units.
    state.SetIterationTime(figures[u"first_paint_ms"_s] / 1000.0);
    state.counters["first_paint_ms"] = figures[u"first_paint_ms"_s];
    state.counters["scroll_ms"] = figures[u"scroll_ms"_s];
    state.counters["page_scroll_ms"] = figures[u"page_scroll_ms"_s];
    state.counters["added_MiB"] = figures[u"added_mib"_s];
    state.counters["added_after_scroll_MiB"] = figures[u"added_after_scroll_mib"_s];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") {
    // Has to be set before QApplication is built, which picks its platform then. A value already
    // in the environment wins, so a case can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hc::installAppTheme();
    return runChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
  }
  // Works on a copy of the arguments, from which --limit is taken out before Google Benchmark
  // parses the rest.
  std::vector<char*> args(argv, argv + argc);
  for (auto it = args.begin(); it != args.end();) {
    const std::string arg = *it;
    if (arg.rfind("--limit=", 0) == 0) {
      // The prefix is 8 characters long, so "--limit=300" leaves "300". std::stoi throws on text
      // that does not start with a number.
      limitSeconds = std::stoi(arg.substr(8));
      it = args.erase(it);
    } else {
      ++it;
    }
  }
  // QCoreApplication keeps a reference to this count and uses the argument array, so both must
  // live as long as app does.
  int count = static_cast<int>(args.size());
  QCoreApplication app(count, args.data());
  // Asked for once the application object exists; runCase() starts this path again for every
  // child.
  selfPath = QCoreApplication::applicationFilePath();
  for (const char* screen : kScreens) {
    for (const int rows : kRowCounts) {
      const QString name = QString::fromLatin1(screen);
      const std::string title = u"BM_Open/%1/%2"_s.arg(name).arg(rows).toStdString();
      // Name and rows are captured by value, because the case runs long after these loop variables
      // are gone. One iteration is enough, as each already opens the screen in a new process.
      benchmark::RegisterBenchmark(
          title.c_str(), [name, rows](benchmark::State& state) { runCase(state, name, rows); })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  // Takes its own flags out of count and args, so it has to come before the run.
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
