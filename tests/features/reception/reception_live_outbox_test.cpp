// The front desk's quick booking on the real outbox and sync engine against
// the development server: a booking made while the server is away says it was
// kept on this device (never "booked"), in Arabic and English, and the next
// push books it once; a booking the server refuses never reaches it, however
// often it is tried.

#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/ui/queue_row_actions.h"
#include "features/reception/ui/register_book_tab.h"

#include "core/network/api_client_error.h"
#include "core/offline/write_report.h"
#include "core/session_manager.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/live_outbox.h"
#include "support/recording_message_bar.h"

#include <QPushButton>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ReceptionLiveOutboxTest : public test::WidgetTest, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    BottomSheet::setAnimationDuration(0);
    // The desk itself always reaches the server; only the booking's channel
    // is cut off by live.offline.
    WriteChannel deskChannel = live.channel();
    deskChannel.offline = [] { return false; };
    deskRepository = std::make_shared<ReceptionRepository>(
        ReceptionRepository::Dependencies{.channel = deskChannel});
    desk = std::make_unique<ReceptionNotifier>(
        ReceptionNotifier::Dependencies{.repository = deskRepository,
                                        .patients = nullptr,
                                        .session = nullptr,
                                        .startHub = []() -> QCoro::Task<> { co_return; },
                                        .stopHub = [] {}});
    practice = std::make_shared<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = live.channel()});
    dashboard = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = practice,
        .session = SessionManager::instance(),
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          throw std::runtime_error("no catalogues in this test");
        }});
    test::await(desk->loadDoctors());
    ASSERT_FALSE(desk->state().doctors.empty());
    window.resize(900, 800);
    showActive(window);
    clientUses = live.client.use_count();
  }
  void TearDown() override {
    EXPECT_TRUE(test::waitUntil([this] { return live.client.use_count() <= clientUses; }));
    while (auto* sheet = window.findChild<BottomSheet*>()) delete sheet;
    flushDeletes();
    dashboard.reset();
    desk.reset();
    BottomSheet::setAnimationDuration(250);
    WidgetTest::TearDown();
  }

  // Books the demo patient through the quick-booking sheet; answers what the
  // sheet said, once the desk's refresh has ended.
  AppMessage quickBook() {
    messages->clear();
    openQuickBookingSheet(&window, Json{{"patient_id", "demo-patient-1"}, {"full_name", "Demo"}},
                          *desk, dashboard.get());
    auto* sheet = window.findChild<QuickBookingSheet*>();
    if (!sheet) return {};
    sheet->findChild<QPushButton*>(u"quickBookingBook"_s)->click();
    EXPECT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
    EXPECT_TRUE(test::waitUntil([this] { return live.client.use_count() <= clientUses; }));
    while (auto* open = window.findChild<BottomSheet*>()) delete open;
    flushDeletes();
    return messages->shown.empty() ? AppMessage{} : messages->last();
  }

  int bookedToday() { return test::await(deskRepository->loadLiveQueue(std::nullopt)).total; }

  test::LiveOutbox live{storage(), u"receptionist"_s};
  test::FakeClock clock;
  std::shared_ptr<ReceptionRepository> deskRepository;
  std::unique_ptr<ReceptionNotifier> desk;
  std::shared_ptr<OfflineDoctorEmrRepository> practice;
  std::unique_ptr<DoctorDashboardNotifier> dashboard;
  QWidget window;
  test::ScopedMessageBar messages;
  long clientUses = 0;
};

TEST_F(ReceptionLiveOutboxTest, AQueuedQuickBookingSaysSoAndThePushBooksItOnce) {
  const int before = bookedToday();
  live.offline = true;
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    setLanguage(code);
    EXPECT_EQ(quickBook(), successMessage(write_texts::queued.pick(code == std::string_view("ar"))))
        << "not \"booked\"";
  }
  ASSERT_EQ(live.waiting().size(), 2u);
  EXPECT_EQ(bookedToday(), before);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_EQ(bookedToday(), before + 2);
  live.push();
  EXPECT_EQ(bookedToday(), before + 2);

  setLanguage("en");
  EXPECT_EQ(quickBook().text, u"Appointment booked successfully!"_s);
  EXPECT_EQ(bookedToday(), before + 3);
  EXPECT_TRUE(live.waiting().empty());
}

// The server refuses the booking (an unknown doctor): it is taken back, and
// no push ever delivers it, however the push and the refusal race.
TEST_F(ReceptionLiveOutboxTest, ARefusedBookingNeverReachesTheServer) {
  const int before = bookedToday();
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    Json booking{{"patient_id", "demo-patient-1"}, {"doctor_id", 987654}, {"time", "10:00"}};
    EXPECT_THROW(test::await(practice->bookAppointmentLocalFirst(std::move(booking))),
                 ApiClientError);
    live.push();
    EXPECT_TRUE(live.waiting().empty());
  }
  EXPECT_TRUE(live.pushed().empty());
  EXPECT_EQ(bookedToday(), before);
}

// A queue row's "No-Show" chosen while the server is away is kept in the
// outbox, and the next push takes the visit off the day's queue.
TEST_F(ReceptionLiveOutboxTest, ANoShowChosenOfflineReachesTheServerWithThePush) {
  const std::shared_ptr<ReceptionRepository> rowRepository = std::make_shared<ReceptionRepository>(
      ReceptionRepository::Dependencies{.channel = live.channel()});
  ReceptionNotifier rowDesk(
      ReceptionNotifier::Dependencies{.repository = rowRepository,
                                      .patients = nullptr,
                                      .session = nullptr,
                                      .startHub = []() -> QCoro::Task<> { co_return; },
                                      .stopHub = [] {}});
  test::await(rowDesk.refreshAll());
  const auto listed = [&](qint64 id) {
    const LiveQueue queue = test::await(deskRepository->loadLiveQueue(std::nullopt));
    return std::any_of(queue.waiting.begin(), queue.waiting.end(),
                       [id](const QueueEntry& row) { return row.appointmentId == id; });
  };
  ASSERT_FALSE(rowDesk.state().waiting.empty());
  const QueueEntry row = rowDesk.state().waiting.back();
  ASSERT_TRUE(listed(row.appointmentId));

  live.offline = true;
  runQueueRowMenuEntry(&window, u"no_show"_s, row, {.desk = &rowDesk});
  ASSERT_TRUE(test::waitUntil([&] { return live.waiting().size() == 1; }));
  EXPECT_TRUE(listed(row.appointmentId));
  EXPECT_TRUE(messages->shown.empty());

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_FALSE(listed(row.appointmentId));
}

}  // namespace
}  // namespace hc
