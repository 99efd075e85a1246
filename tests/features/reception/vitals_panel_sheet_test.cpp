/*
 * Checks the vitals sheet of one appointment: which fields each module sends, what follows a save
 * that succeeds or fails, and when no request may go out. A test opens the sheet, fills fields by
 * their body keys and calls save(), which returns once the sheet reports the end of the save. Only
 * then are the server's requests, the messages and the onSaved callback compared. The server keeps
 * its requests for the whole test, so loops count them on.
 */
#include "features/reception/ui/vitals_panel_sheet.h"

#include "core/async.h"
#include "core/service_locator.h"
#include "front_desk_widgets_fixture.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include <QComboBox>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// The 77 must match the appointment id that open() gives the sheet, or posts() would find nothing.
const QString kVitals = u"/api/appointments/77/vitals/"_s;

class VitalsPanelSheetTest : public test::FrontDeskWidgetsFixture {
 protected:
  void TearDown() override {
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    // Runs pending deleteLater() calls before the services and the fixture's own objects are taken
    // down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
  }

  VitalsPanelSheet* open(VitalsModuleType module, std::function<void()> onSaved = {}) {
    auto* sheet = new VitalsPanelSheet(77, u"Huda Ali"_s, module, std::move(onSaved),
                                       {.repository = repository, .desk = notifier.get()});
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    bottom = BottomSheet::open(&host, sheet, options);
    return sheet;
  }
  // The key is the field's name in the request body; the widget is found under "vitals_" plus that
  // key. setText() replaces any starting value, so an empty text clears the field.
  static void type(VitalsPanelSheet* sheet, const char* key, const QString& text) {
    child<QLineEdit>(sheet, ("vitals_" + std::string(key)).c_str())->setText(text);
  }
  // Presses save and waits until the save has ended.
  void save(VitalsPanelSheet* sheet) {
    QPointer<VitalsPanelSheet> shown(sheet);
    bool ended = false;
    // Connected before the press, so a save that ends at once is noticed too.
    QObject::connect(sheet, &VitalsPanelSheet::saveFinished, &host, [&ended] { ended = true; });
    click(child<QPushButton>(sheet, "vitalsSave"));
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    settle();
  }
  QList<test::ReceivedRequest> posts() const { return server.received("POST", kVitals); }
  // False both for a sheet that is closed and for one already deleted.
  bool sheetOpen() const { return bottom && bottom->isOpen(); }

  QPointer<BottomSheet> bottom;
};

// Whether a field is empty is judged before trimming. Three blanks are therefore sent as "", while
// a cleared temperature is left out altogether. Values stay text as typed: " 90,5 " becomes "90,5"
// and is not turned into a number.
TEST_F(VitalsPanelSheetTest, TheBodyHoldsTheModulesTrimmedNonEmptyFieldsInTableOrder) {
  server.on("POST", kVitals, Reply::success(nullptr));
  const struct {
    VitalsModuleType module;
    std::vector<std::pair<const char*, QString>> typed;
    // Position in the type list: 2 is sent as "Postprandial", and only together with a glucose
    // value.
    int glucoseType;  // -1: untouched
    std::string body;
  } cases[] = {
      {VitalsModuleType::bpPulse, {}, -1, R"({"module_type":"bp_pulse"})"},
      // Opened and saved at once: the two starting values.
      {VitalsModuleType::tempRespiratory,
       {},
       -1,
       R"({"module_type":"temp_respiratory","temperature":"37.0","spo2":"98"})"},
      // A type chosen without a value sends neither.
      {VitalsModuleType::bloodGlucose, {}, 1, R"({"module_type":"glucose"})"},
      // Blanks only give "", a decimal comma goes as typed.
      {VitalsModuleType::bodyMetrics,
       {{"weight_kg", u"   "_s}, {"height_cm", u" 90,5 "_s}, {"age_months", u"18"_s}},
       -1,
       R"({"module_type":"body_metrics","weight_kg":"","height_cm":"90,5","age_months":"18"})"},
      // Typed out of order, sent in table order; a cleared start value is left out.
      {VitalsModuleType::comprehensive,
       {{"blood_glucose", u"140"_s},
        {"pulse_rate", u" 80"_s},
        {"temperature", u""_s},
        {"systolic_bp", u"120"_s},
        {"head_circumference_cm", u"46.0"_s}},
       2,
       R"({"module_type":"all","systolic_bp":"120","pulse_rate":"80",)"
       R"("head_circumference_cm":"46.0","spo2":"98","blood_glucose":"140",)"
       R"("glucose_type":"Postprandial"})"},
  };
  // Requests of earlier cases stay recorded, so the expected count grows by one per case instead
  // of starting again at 1.
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    int saved = 0;
    VitalsPanelSheet* sheet = open(c.module, [&saved] { ++saved; });
    for (const auto& [key, text] : c.typed) type(sheet, key, text);
    // Only the cases with a glucose type look up this box; the others leave it alone.
    if (c.glucoseType >= 0)
      child<QComboBox>(sheet, "vitals_glucose_type")->setCurrentIndex(c.glucoseType);
    save(sheet);
    ASSERT_EQ(posts().size(), ++sent);
    EXPECT_EQ(posts().back().json().dump(), c.body);
    // The callback has to run exactly once per save, not merely at least once.
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(sheetOpen());
  }
  EXPECT_EQ(messages->last(),
            successMessage(u"✅ Vitals saved and the doctor's chart updated at once!"_s));
}

TEST_F(VitalsPanelSheetTest, OnSavedRunsAfterTheSaveWhileTheSheetIsOpenAndTheDeskReloads) {
  server.on("POST", kVitals, Reply::success(nullptr));
  setLanguage("ar");
  const qsizetype refreshes = requests("GET", "/api/queue/live/");
  bool openWhenSaved = false;
  qsizetype postsWhenSaved = 0;
  VitalsPanelSheet* sheet = open(VitalsModuleType::bpPulse, [&] {
    // Noted inside the callback, because by the time save() returns the sheet is closed and the
    // order could no longer be seen. The order checked is: request received, callback run, sheet
    // closed.
    openWhenSaved = sheetOpen();
    postsWhenSaved = posts().size();
  });
  save(sheet);
  EXPECT_TRUE(openWhenSaved);
  EXPECT_EQ(postsWhenSaved, 1);
  EXPECT_FALSE(sheetOpen());
  EXPECT_EQ(messages->last(),
            successMessage(u"✅ تم حفظ العلامات الحيوية وتحديث ملف الطبيب فورياً!"_s));
  EXPECT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") > refreshes; }));
}

// A reply without a message gives the sheet's own text in the interface language; a message from
// the server is shown as it came. The sheet stays usable afterwards, with the typed 130 still in
// its field and the save button enabled, so the user can try again.
TEST_F(VitalsPanelSheetTest, AFailureShowsItsTextKeepsTheInputAndNeverRunsOnSaved) {
  const struct {
    const char* language;
    ServerJson reply;
    QString shown;
  } cases[] = {
      {"en", {{"status", "error"}}, u"Failed to save vitals"_s},
      {"ar", {{"status", "error"}}, u"تعذر حفظ العلامات الحيوية"_s},
      {"en", {{"status", "error"}, {"message", "Appointment closed"}}, u"Appointment closed"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    setLanguage(c.language);
    server.on("POST", kVitals, Reply::json(200, c.reply));
    int saved = 0;
    VitalsPanelSheet* sheet = open(VitalsModuleType::bpPulse, [&saved] { ++saved; });
    type(sheet, "systolic_bp", u"130"_s);
    save(sheet);
    EXPECT_EQ(messages->last(), errorMessage(c.shown));
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_TRUE(child<QPushButton>(sheet, "vitalsSave")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(sheet, "vitals_systolic_bp")->text(), u"130"_s);
    // A failed save leaves the sheet open, so it is removed by hand before the next case opens
    // another.
    delete bottom;
  }
}

TEST_F(VitalsPanelSheetTest, OfflineNothingIsSentOrQueued) {
  offline = true;
  int saved = 0;
  // This module starts with a temperature and an SpO2 value, so there is something to send even
  // though nothing is typed.
  VitalsPanelSheet* sheet = open(VitalsModuleType::tempRespiratory, [&saved] { ++saved; });
  save(sheet);
  EXPECT_TRUE(posts().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(saved, 0);
  EXPECT_TRUE(sheetOpen());
  // Only the colour and the presence of a text are pinned, not the wording.
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(messages->last().text.isEmpty());
}

// A local booking is recognised from either of two places, the cached appointments or the desk's
// rows. Each case fills one and empties the other, so neither can stand in for the other.
TEST_F(VitalsPanelSheetTest, ABookingOfThisDeviceWaitsForTheSyncAndSendsNothing) {
  server.on("POST", kVitals, Reply::success(nullptr));
  const struct {
    const char* where;
    bool cached;
    bool deskRow;
  } cases[] = {{"cached appointments", true, false}, {"desk row", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Json local = row(77, 9, "scheduled", "Huda Ali", "777");
    // This flag marks the row as local. The last part of the test uses the same appointment number
    // without it, and the sheet no longer waits.
    local["_is_offline"] = true;
    emrCache().put(u"appointments"_s, c.cached ? Json::array({local}) : Json::array());
    serveQueue(Json::array(), c.deskRow ? Json::array({local}) : Json::array(), 1);
    // The desk rows come from the notifier, so it must have reloaded before the sheet is opened.
    test::await(notifier->refreshAll());
    VitalsPanelSheet* sheet = open(VitalsModuleType::bpPulse);
    EXPECT_TRUE(sheet->awaitsSync());
    EXPECT_TRUE(child<QLabel>(sheet, "vitalsAwaitsSync")->isVisible());
    EXPECT_FALSE(child<QPushButton>(sheet, "vitalsSave")->isEnabled());
    // Called directly, since a disabled button can't be pressed: the method itself must also
    // refuse to send.
    test::await(sheet->submitVitalsModule());
    EXPECT_TRUE(posts().isEmpty());
    delete bottom;
  }
  // The same number on the server's own row is no local booking.
  emrCache().put(u"appointments"_s, Json::array({row(77, 9, "scheduled", "Huda Ali", "777")}));
  serveQueue(Json::array(), Json::array(), 0);
  test::await(notifier->refreshAll());
  EXPECT_FALSE(open(VitalsModuleType::bpPulse)->awaitsSync());
}

TEST_F(VitalsPanelSheetTest, TheOpenerReadsTheHubsAndTheWorkspacesArguments) {
  serviceLocator().registerLazySingleton<ReceptionRepository>([this] { return repository; });
  // The accepted texts are not all enum names: "glucose" stands for bloodGlucose. An unknown text
  // such as "x" falls back to comprehensive.
  EXPECT_EQ(vitalsModuleFromText(u"comprehensive"_s), VitalsModuleType::comprehensive);
  EXPECT_EQ(vitalsModuleFromText(u"bpPulse"_s), VitalsModuleType::bpPulse);
  EXPECT_EQ(vitalsModuleFromText(u"glucose"_s), VitalsModuleType::bloodGlucose);
  EXPECT_EQ(vitalsModuleFromText(u"x"_s), VitalsModuleType::comprehensive);
  openVitalsPanelSheet(&host, DialogArguments{{{u"appointmentId"_s, 77},
                                               {u"module"_s, u"comprehensive"_s},
                                               {u"patientName"_s, u"Patient Chart"_s}}});
  auto* sheet = host.findChild<VitalsPanelSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(child<QLabel>(sheet, "sheetCardTitle")->text(), u"Complete Vitals Panel"_s);
  EXPECT_EQ(child<QLabel>(sheet, "sheetCardSubtitle")->text(), u"Patient Chart"_s);
  // The untouched comprehensive module sends its two starting values; its other fields are empty
  // and left out.
  EXPECT_EQ(sheet->vitalsBody().dump(),
            R"({"module_type":"all","temperature":"37.0","spo2":"98"})");
}

}  // namespace
}  // namespace hc
