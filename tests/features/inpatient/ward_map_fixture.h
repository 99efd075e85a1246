/*
 * Puts a ward map screen in front of canned server answers and gives tests the means to drive it
 * and read what it shows. SetUp clears the process-wide session and locale and registers the board
 * answer before openMap creates the screen. Tests then click widgets or call the screen, replace
 * answers on the server and advance the fake clock, and compare the request log and the label
 * texts with what they expect. TearDown goes in a fixed order: widgets, then outstanding replies,
 * then the shared settings.
 */
#pragma once
// The ward map, its bed panel and the discharge sheets over the board
// fixture: a loopback board of five beds, the bed calls answered by the
// loopback server, a router, recorded haptics and messages, and the refresh
// on the fixture's fake clock. Texts in English unless a test switches.

#include "ipd_board_fixture.h"

#include "features/inpatient/data/bed_actions_repository.h"
#include "features/inpatient/ui/bed_detail_panel.h"
#include "features/inpatient/ui/discharge_billing_dialog.h"
#include "features/inpatient/ui/ward_map_screen.h"

#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/fake_secure_storage.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

#include "support/visible_text_scan.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace hc::test {

class WardMapFixture : public IpdBoardFixture {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    // Follows the locale reset, which would otherwise undo the choice.
    setLanguage("en");
    loadAppFonts();
    loadMaterialIconFont();
    // The duration is static and outlives the test, so TearDown sets it back to 250. At zero a
    // dismissed sheet has no slide to wait for.
    BottomSheet::setAnimationDuration(0);
    server.on("GET", QStringLiteral("/api/hospital-stats/"), Reply::success(stats()));
  }
  void TearDown() override {
    // Both pointers are QPointers: a widget the test has already deleted reads as null here, and
    // deleting null does nothing.
    delete screen.data();
    delete sheet.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Replies still out hold the client: let them end first.
    waitUntil([this] { return actions.use_count() == 1; }, std::chrono::seconds(3));
    BottomSheet::setAnimationDuration(250);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  // Five beds: 1 occupied (admission 501, patient P-1), 2 free, 3 cleaning,
  // 4 reserved, 5 occupied without an admission id.
  static Json stats() {
    Json occupied = bedRow(1, "occupied", "ICU East", "ICU-1");
    occupied["floor"] = "3rd Floor";
    occupied["daily_rate"] = 600;
    occupied["active_patient_name"] = "Mona Hassan";
    occupied["active_patient_id"] = "P-1";
    occupied["active_admission_id"] = 501;
    Json orphan = bedRow(5, "occupied", "General Ward A", "A-5");
    orphan["active_patient_name"] = "Ali Saleh";
    // Bed 5 counts as General Ward A's one occupied bed. The two wards spell that count
    // differently, occupied and occupied_beds, and the chips must read both. Surgical Ward B has a
    // bed but no entry in the ward list.
    return Json{
        {"beds", Json::array({occupied, bedRow(2, "available", "General Ward A", "A-2"),
                              bedRow(3, "cleaning", "General Ward A", "A-3"),
                              bedRow(4, "reserved", "Surgical Ward B", "B-4"), orphan})},
        {"wards",
         Json::array({{{"name", "ICU East"}, {"total_beds", 1}, {"occupied", 1}},
                      {{"name", "General Ward A"}, {"total_beds", 3}, {"occupied_beds", 1}}})}};
  }

  // The estimate is text and the patient id a long string on purpose: the panel has to turn them
  // into 1,250.50 YER and 3f2b8c1d.
  static Json telemetry(const char* name) {
    return Json{{"patient",
                 {{"full_name", name},
                  {"gender", "Female"},
                  {"age", 41},
                  {"id", "3f2b8c1d-9e7a-4b6c-8d5e-1a2b3c4d5e6f"}}},
                {"vitals",
                 {{"pulse", 88},
                  {"bp", "120/80"},
                  {"spo2", 97},
                  {"temp", 37.2},
                  {"map", 93},
                  {"qsofa", 2}}},
                {"doctor", {{"full_name", "Dr. Khaled Nasser"}}},
                {"admission", {{"admission_reason", "Pneumonia"}, {"stay_hours", 30}}},
                {"unbilled_charges_estimate", "1250.5"},
                {"active_medications", Json::array({{{"medication__name", "Ceftriaxone"},
                                                     {"dosage", "1 g"},
                                                     {"route", "IV"},
                                                     {"frequency", "q12h"}}})}};
  }

  // Shows the map `width` pixels wide in `mode` (the matrix, whose cards
  // the tests read, unless given) and waits for its first board load.
  WardMapScreen* openMap(int width = 1280, WardMapViewMode mode = WardMapViewMode::tacticalMatrix) {
    auto* made = new WardMapScreen(router, {.board = board, .actions = actions, .clock = &clock});
    screen = made;
    made->setViewMode(mode);
    made->resize(width, 800);
    made->show();
    // The request count comes first because an idle board is not loading either, so the flag alone
    // would pass before the load began. These are EXPECTs since an ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(waitUntil([this] { return statsLoads() > 0 && !board.state().isLoading; }));
    EXPECT_TRUE(waitUntil([this] { return board.state().beds.size() == 5; }));
    return made;
  }
  Bed boardBed(qint64 id) const {
    for (const Bed& bed : board.state().beds)
      if (bed.id == id) return bed;
    // A missing id fails the test but still returns a default Bed, so the caller runs on.
    ADD_FAILURE() << "no bed " << id;
    return {};
  }

  template <typename W>
  static W* child(const QWidget* parent, const char* name) {
    // The search goes through the whole tree below the parent. A null parent and a missing child
    // both record a failure and return null.
    W* found = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The texts of every label under `parent` named `name`.
  static QStringList labelTexts(const QWidget* parent, const char* name) {
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(QString::fromLatin1(name)))
      texts << test::withoutBidiMarks(label->text());
    return texts;
  }
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Counts from the start of the test, so a test that looks for a new load compares with an
  // earlier count.
  qsizetype statsLoads() const {
    return server.received("GET", QStringLiteral("/api/hospital-stats/")).size();
  }
  qsizetype requests(const QByteArray& method, const QString& path) const {
    return server.received(method, path).size();
  }

  ScopedMessageBar messages;
  ScopedHaptics haptics;
  // The empty deleter lends the client without owning it. TearDown reads the use count of this
  // pointer: at 1 the fixture is the last holder and no running call keeps the repository.
  std::shared_ptr<BedActionsRepository> actions = std::make_shared<BedActionsRepository>(
      std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
  Router router{appRouterConfig({{true, QStringLiteral("NURSE")}, {}, std::nullopt})};
  QPointer<WardMapScreen> screen;
  QPointer<BottomSheet> sheet;
};

}  // namespace hc::test
