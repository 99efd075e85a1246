// The discharge sheet on the real outbox and sync engine against the
// development server: a discharge made while the server is away says it was
// kept on this device (never "discharge requested"), in Arabic and English,
// and reaches the server with the next push; made online, it says requested.

#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/discharge_dialog.h"

#include "core/offline/write_report.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/cache_box_fixture.h"
#include "support/fake_device_authenticator.h"
#include "support/live_outbox.h"
#include "support/recording_message_bar.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class InpatientLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  InpatientLiveOutboxTest() { BottomSheet::setAnimationDuration(0); }
  ~InpatientLiveOutboxTest() override { BottomSheet::setAnimationDuration(250); }

  // The admissions of the demo ward's occupied beds.
  std::vector<qint64> admissions() {
    std::vector<qint64> ids;
    for (const Bed& bed : board.state().beds)
      if (bed.activeAdmissionId) ids.push_back(*bed.activeAdmissionId);
    return ids;
  }

  // Discharges `admissionId` through its sheet, as the nurse confirms it;
  // answers what the sheet said.
  AppMessage discharge(qint64 admissionId) {
    messages->clear();
    auto* dialog = new DischargeDialog(board, admissionId);
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&host, dialog, options);
    std::optional<bool> done;
    QObject::connect(dialog, &DischargeDialog::submitFinished, dialog,
                     [&done](bool d) { done = d; });
    dialog->findChild<QPushButton*>(u"dischargeConfirm"_s)->click();
    EXPECT_TRUE(test::waitUntil([&done] { return done.has_value(); }));
    return messages->last();
  }

  test::LiveOutbox live{storage(), u"nurse"_s};
  bool arabic = false;
  IpdNotifier board{std::make_shared<IpdRepository>(live.channel()), [this] { return arabic; }};
  std::shared_ptr<test::FakeDeviceAuthenticator> device =
      std::make_shared<test::FakeDeviceAuthenticator>();
  test::ScopedDeviceAuthenticator scopedDevice{device};
  test::ScopedMessageBar messages;
  QWidget host;
};

TEST_F(InpatientLiveOutboxTest, AQueuedDischargeSaysSoUntilTheServerHasIt) {
  host.resize(900, 900);
  host.show();
  test::await(board.loadHospitalStats());
  // A third patient, so that three stays can end.
  for (const Bed& bed : board.state().beds) {
    if (bed.status != BedOccupancyStatus::available) continue;
    ASSERT_TRUE(test::await(board.admitPatient(u"demo-patient-3"_s, bed.id, u"Observation"_s)));
    break;
  }
  const std::vector<qint64> occupied = admissions();
  ASSERT_GE(occupied.size(), 3u) << "patients to discharge";

  live.offline = true;
  for (const bool inArabic : {true, false}) {
    SCOPED_TRACE(inArabic ? "Arabic" : "English");
    arabic = inArabic;
    EXPECT_EQ(discharge(occupied[inArabic ? 0 : 1]),
              successMessage(write_texts::queued.pick(inArabic)))
        << "not \"discharge requested\"";
  }
  ASSERT_EQ(live.waiting().size(), 2u);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_EQ(live.pushed().size(), 2u);

  EXPECT_EQ(discharge(occupied[2]).text, u"Patient discharge requested."_s);
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
