/*
 * Runs a real quick admission dialog and drives it with mouse and key events. SetUp prepares the
 * process-wide session, language and fonts and the board's reply; open() then creates the dialog
 * and waits for its beds, and must come before the helpers that look up a child. A confirm ends in
 * submitFinished, whose result lands in finished, where waitForFinish picks it up. Admissions are
 * read back from the requests the server received, and the test moves clock itself to get past the
 * dialog's pauses.
 */
#pragma once
// Quick admission in a sheet over a shown window, on the board fixture, with
// a front-desk double, a patient search answered by hand and the message bar
// recorded. Texts in English unless a test switches.

#include "fake_front_desk.h"
#include "ipd_board_fixture.h"

#include "features/inpatient/ui/quick_admission_dialog.h"

#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/patient_search_field.h"
#include "support/fake_patient_search_source.h"
#include "support/fake_secure_storage.h"
#include "support/recording_message_bar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace hc::test {

class QuickAdmissionFixture : public IpdBoardFixture {
 protected:
  void SetUp() override {
    // Session and language live in process-wide objects, so each test starts by discarding what an
    // earlier one may have left.
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    setLanguage("en");
    loadAppFonts();
    loadMaterialIconFont();
    // Without animation a test need not wait for the sheet to slide. The setting is static, so
    // TearDown puts 250 back.
    BottomSheet::setAnimationDuration(0);
    // Beds 1 and 3 are free, 2 is taken.
    server.on(
        "GET", QStringLiteral("/api/hospital-stats/"),
        Reply::success({{"beds", Json::array({bedRow(1, "available", "General Ward A", "A-1"),
                                              bedRow(2, "occupied", "General Ward A", "A-2"),
                                              bedRow(3, "available", "Surgical Ward B", "B-1")})},
                        {"wards", Json::array()}}));
    host.resize(900, 900);
    host.show();
  }
  void TearDown() override {
    // The order matters: pending searches and a closed gate are released first, so that work
    // waiting on them can end while the dialog still exists. Only then is the sheet deleted.
    search->failAllPending();
    desk.gate.open();
    QCoreApplication::processEvents();
    delete sheet.data();
    // Carries out the pending deleteLater calls now, so they do not run in the middle of the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BottomSheet::setAnimationDuration(250);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  // Opens the dialog as the hub does and waits for its first load.
  QuickAdmissionDialog* open() {
    auto* made = new QuickAdmissionDialog(
        {.board = board, .frontDesk = desk, .patientSearch = search, .clock = &clock});
    SheetOptions options;
    options.transparent = true;
    sheet = BottomSheet::open(&host, made, options);
    dialog = made;
    finished.reset();
    QObject::connect(made, &QuickAdmissionDialog::submitFinished, made,
                     [this](bool admitted) { finished = admitted; });
    // Compares with the loads so far, so the wait also works when a test opens a second dialog.
    const qsizetype loads = statsLoads();
    EXPECT_TRUE(waitUntil([this, loads] { return statsLoads() > loads; }));
    // A request received is not yet a reply applied, so the board has to finish too.
    EXPECT_TRUE(waitUntil([this] { return !board.state().isLoading; }));
    EXPECT_EQ(board.state().beds.size(), 3u);
    return made;
  }

  template <typename W>
  W* child(const char* name) const {
    // Gives null and records a failure when the dialog is gone or has no such child. ASSERT cannot
    // be used in a function that returns a value.
    W* found = dialog ? dialog->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QPushButton* confirm() const { return child<QPushButton>("quickAdmissionConfirm"); }
  QComboBox* beds() const { return child<QComboBox>("quickAdmissionBed"); }

  // Chooses the free bed at `index` of the list with the keyboard.
  void chooseBed(int index) {
    // Moves only downwards, so index must not lie above the current row and must exist in the
    // list, or the loop does not end. From no selection (-1), index 1 takes two presses.
    QComboBox* combo = beds();
    combo->setFocus();
    if (combo->currentIndex() < 0) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
  }
  void chooseNewPatient() {
    QTest::mouseClick(child<QRadioButton>("quickAdmissionNewChoice"), Qt::LeftButton);
  }
  // Types `text` as key presses (QTest::keyClicks takes only ASCII).
  static void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      // The key code is 0 and the character travels as the event's text, which is what lets Arabic
      // through.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &release);
    }
  }
  void typeNewPatient(const QString& name, const QString& phone) {
    typeText(child<QLineEdit>("quickAdmissionName"), name);
    typeText(child<QLineEdit>("quickAdmissionPhone"), phone);
  }
  void typeNotes(const QString& notes) {
    // The viewport does not handle keys itself; Qt passes them on to its parent, the editor.
    typeText(child<QPlainTextEdit>("quickAdmissionNotes")->viewport(), notes);
  }
  // Picks `patient` in the existing-patient search as the user does.
  void pickPatient(const Json& patient) {
    auto* field = child<PatientSearchField>("quickAdmissionPatientSearch");
    // The typed letters need not match the patient, because the test writes the answer to the
    // query itself.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("pa"));
    clock.advance(PatientSearchField::kDebounce);
    search->reply(search->queries.size() - 1, Json{{"data", Json::array({patient})}});
    QListWidget* list = field->suggestionList();
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
  }
  void clickConfirm() { QTest::mouseClick(confirm(), Qt::LeftButton); }
  // Waits until the confirm that was started has ended.
  bool waitForFinish() {
    return waitUntil([this] { return finished.has_value(); });
  }
  qsizetype statsLoads() const {
    return server.received("GET", QStringLiteral("/api/hospital-stats/")).size();
  }
  QList<ReceivedRequest> admissions() const {
    return server.received("POST", QStringLiteral("/api/hospital/admit/"));
  }

  ScopedMessageBar messages;
  FakeFrontDesk desk;
  std::shared_ptr<FakePatientSearchSource> search = std::make_shared<FakePatientSearchSource>();
  QWidget host;
  // Both pointers turn null when their widget is deleted, so tests can look at them after the
  // sheet has closed.
  QPointer<BottomSheet> sheet;
  QPointer<QuickAdmissionDialog> dialog;
  // Empty until a confirm ends, then true for an admission and false for a failure. Reset it
  // before waiting for a second confirm in the same dialog.
  std::optional<bool> finished;
};

}  // namespace hc::test
