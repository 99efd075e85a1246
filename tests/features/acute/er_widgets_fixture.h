/*
 * Puts the emergency widgets on a real, shown window and gives them the notifiers they work with.
 * SetUp() clears the process-wide singletons and registries, serves four beds and shows the host;
 * TearDown() removes open sheets and dialogs before it clears those globals again. Tests open
 * content with inSheet() or openAdmission(), find the parts by object name with child(), and drive
 * them with typeText() and click(). Closing can destroy a sheet, so tests ask the guarded sheet
 * pointer whether it is still there.
 */
#pragma once
// The emergency screens and sheets over a shown window, on the board fixture,
// with the inpatient board beside it (beds served by the loopback server) and
// the message bar recorded. Texts in English unless a test switches.

#include "er_board_fixture.h"

#include "features/acute/ui/code_blue_dialog.h"
#include "features/acute/ui/er_to_ipd_admission_dialog.h"
#include "features/acute/ui/er_triage_screen.h"
#include "features/acute/ui/triage_case_card.h"
#include "features/acute/ui/triage_intake_dialog.h"
#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_notifier.h"

#include "core/i18n/locale_notifier.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/router.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "support/fake_secure_storage.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace hc::test {

class ErWidgetsFixture : public ErBoardFixture {
 protected:
  void SetUp() override {
    // Session, locale and registries are shared by the whole process, so whatever an earlier test
    // left behind is dropped before anything here uses them.
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    setLanguage("en");
    loadAppFonts();
    loadMaterialIconFont();
    // Without animation a sheet opens and closes without delay; TearDown() sets 250 again for
    // later tests.
    BottomSheet::setAnimationDuration(0);
    serviceLocator().clear();
    featureDialogRegistry().clear();
    // Beds 1 and 3 are free, in different wards, and the other two are occupied or being cleaned.
    // Bed 3 has an empty floor on purpose, to show how its label copes.
    serveBeds(Json::array({bedRow(1, "available", "General Ward A", "A-1", "1st Floor"),
                           bedRow(2, "occupied", "General Ward A", "A-2", "1st Floor"),
                           bedRow(3, "available", "Surgical Ward B", "B-1", ""),
                           bedRow(4, "cleaning", "Surgical Ward B", "B-2", "2nd Floor")}));
    host.resize(1000, 860);
    host.show();
  }
  void TearDown() override {
    // Handlers still waiting run while the widgets exist. Only then are sheet and dialog deleted,
    // and the registries and singletons they may use go last.
    QCoreApplication::processEvents();
    delete host.findChild<BottomSheet*>();
    delete host.findChild<CentredDialog*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    featureDialogRegistry().clear();
    serviceLocator().clear();
    BottomSheet::setAnimationDuration(250);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  static Json bedRow(int id, const char* status, const char* ward, const char* number,
                     const char* floor) {
    return Json{{"id", id},
                {"bed_number", number},
                {"status", status},
                {"ward_name", ward},
                {"floor", floor}};
  }
  // Calling it again replaces the answer, but the board sees the new beds only at its next load.
  void serveBeds(const Json& beds) {
    server.on("GET", QStringLiteral("/api/hospital-stats/"),
              Reply::success({{"beds", beds}, {"wards", Json::array()}}));
  }

  // Opens `content` in a transparent sheet over the host, as the openers do.
  template <typename W>
  W* inSheet(W* content) {
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    sheet = BottomSheet::open(&host, content, options);
    return content;
  }
  // For a case id of 1 or more it returns once a bed request has reached the server and the board
  // has stopped loading, so the beds are ready to be picked. That needs offline to be false at the
  // time of the call. A smaller id stands for no case, and nothing is waited for. Name and
  // complaint are the same whatever the id.
  ErToIpdAdmissionDialog* openAdmission(qint64 caseId) {
    auto* dialog = inSheet(new ErToIpdAdmissionDialog({.emergency = er, .board = board}, caseId,
                                                      QStringLiteral("Mona Hassan"),
                                                      QStringLiteral("Chest pain")));
    if (caseId >= 1) {
      EXPECT_TRUE(waitUntil([this] { return statsLoads() > 0 && !board.state().isLoading; }));
    }
    return dialog;
  }

  // A missing child is recorded as a failure but does not stop the test: the caller gets null and
  // must not use it unchecked where the child may be absent.
  template <typename W>
  static W* child(const QWidget* parent, const char* name) {
    W* found = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Types `text` as key presses (QTest::keyClicks takes only ASCII).
  static void typeText(QWidget* widget, const QString& text) {
    // The events go straight to the widget, so it needs no focus. They carry text but no key code,
    // which is enough for typing but not for shortcuts. For a QPlainTextEdit the tests pass its
    // viewport.
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &release);
    }
  }
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Counts requests received since the test began, whether or not they have been answered, so a
  // second openAdmission() in one test finds it above 0 already.
  qsizetype statsLoads() const {
    return server.received("GET", QStringLiteral("/api/hospital-stats/")).size();
  }

  ScopedMessageBar messages;
  ScopedHaptics haptics;
  std::shared_ptr<IpdRepository> ipdRepository = std::make_shared<IpdRepository>(channel(), clock);
  IpdNotifier board{ipdRepository, [] { return false; }};
  Router router{RouterConfig{}};
  // Declared after the notifiers and so destroyed before them: widgets still on the host go while
  // the objects they were given are alive.
  QWidget host;
  // Becomes null by itself when the sheet is destroyed, which is why tests check it before they
  // call isOpen().
  QPointer<BottomSheet> sheet;
};

}  // namespace hc::test
