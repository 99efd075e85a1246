// Renders the distributor's command board (its earnings tab, narrow and
// wide), the withdrawal payout dialog and the registration credentials
// dialog in Arabic and English into <build>/test-output/partners/ for people
// to look at.

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/distributor_earnings_tab.h"
#include "features/partners/ui/onboarded_tabs.h"
#include "features/partners/ui/onboarding_sheets.h"
#include "features/partners/ui/withdrawal_payout_dialog.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "support/recording_message_bar.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Loads the notifier from the loopback server, builds a board on it and saves the board, its tabs
// and the dialogs and sheets opened over it as one image per language. In each test the language
// is set and the data fetched before the board is built. Animations are set to zero or waited out
// before a save, so that an image shows the finished look. Each dialog or sheet is dismissed and
// its deletion carried out before the next one opens.
class DistributorScreenshotTest : public test::DistributorFixture {
 protected:
  test::ScreenshotLook look;

  DistributorScreenshotTest() {
    // The ledger gets one row for each of three statuses, with their mixed upper and lower case,
    // so the earnings tab shows them side by side. The six figures stay those of the demo payload.
    Json payload = demoPayload();
    payload["clinics_data"] = Json::array();
    payload["payouts_ledger"] = Json::array(
        {Json{{"id", 3}, {"amount", 20000}, {"date", "2026-12-16"}, {"status", "pending"}},
         Json{{"id", 2}, {"amount", 55000}, {"date", "2026-11-29"}, {"status", "Approved"}},
         Json{{"id", 1}, {"amount", 40000}, {"date", "2026-11-01"}, {"status", "rejected"}}});
    // Served before the test body runs, so a test need only call fetch; the test of the onboarded
    // tabs replaces it with payloads of its own.
    serveDashboard(payload);
  }
  // Passes the language on and does not switch to it; the caller has already set it through
  // LocaleNotifier.
  void save(QWidget& widget, const QString& name, const char* language) {
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }

  // Each board is given this router, so it belongs to the fixture, which outlives the boards that
  // the test bodies build on the stack.
  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(DistributorScreenshotTest, EarningsTabAndBothDialogsInBothLanguages) {
  fetch();
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    const bool arabic = isArabicUi();
    for (const auto& [width, name] : {std::pair{600, u"distributor_earnings_narrow"_s},
                                      {1200, u"distributor_earnings_wide"_s}}) {
      // A fresh board for each width and language. It gets a plain pointer, as the fixture keeps
      // the notifier.
      DistributorBoardScreen board(router, distributor.get());
      board.setUserName(arabic ? u"هدى صالح"_s : u"Huda Saleh"_s);
      board.resize(width, 1300);
      board.show();
      // A save right after show would otherwise catch the cards in the middle of their animation.
      for (AppCard* card : board.findChildren<AppCard*>()) card->setAnimationDuration(0);
      save(board, name, language);
      // The dialogs are saved once per language, over the narrow board. Their file names carry no
      // width, so a second pass would write over the first images.
      if (width != 600) continue;

      // The balance passed in is the served 168250.4, so the 25000 typed below lies within what
      // the payout rule accepts.
      auto* payout = CentredDialog::open(
          &board, new WithdrawalPayoutDialog(*distributor, distributor->state().availableBalance));
      payout->content()->findChild<QLineEdit*>(u"payoutAmountField"_s)->setText(u"25000"_s);
      payout->content()
          ->findChild<QLineEdit*>(u"payoutNotesField"_s)
          ->setText(u"CAC Bank 0012-44"_s);
      save(board, u"distributor_payout_dialog"_s, language);
      payout->dismiss();
      // Deferred deletions wait for an event loop, and the test body does not return to one here.
      // Sending them by hand gets rid of the payout dialog before the next dialog opens over the
      // same board.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

      // The text holds two accounts, so the label Password occurs twice and each password belongs
      // to the user name on the line above it.
      auto* credentials = CentredDialog::open(
          &board,
          new RegistrationCredentialsDialog(
              u"Facility onboarded.\nDoctor Username: 777123456\nPassword: Doc-8101q4\n"
              u"Reception Username: alnoor.desk\nPassword: (as entered)"_s),
          {.dismissible = false});
      save(board, u"distributor_credentials_dialog"_s, language);
      credentials->dismiss();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(DistributorScreenshotTest, OnboardedTabsWithCardsAndEmptyInBothLanguages) {
  // Has to come before the first board is built, so that the boards below get the real tabs; the
  // end of the test takes the registration back.
  registerOnboardedTabs();
  Json payload = demoPayload();
  // The two clinics differ in what a card can show: an Arabic and an English name, a hospital and
  // a clinic, progress of 100 and of 57.6, active and not. The second has no is_qualified key at
  // all.
  payload["clinics_data"] = Json::array({Json{{"id", 7001},
                                              {"name", "مستشفى السلام التخصصي"},
                                              {"phone", "777 210 330"},
                                              {"facility_type", "hospital"},
                                              {"patient_count", 1840},
                                              {"pos_days", 96},
                                              {"is_qualified", true},
                                              {"progress", 100},
                                              {"is_active", true}},
                                         Json{{"id", 7002},
                                              {"name", "Al-Noor Family Clinic"},
                                              {"phone", "733 440 118"},
                                              {"facility_type", "clinic"},
                                              {"patient_count", 58},
                                              {"pos_days", 12},
                                              {"progress", 57.6},
                                              {"is_active", false}}});
  payload["my_suppliers"] = Json::array({Json{{"id", 310},
                                              {"name", "Saba Pharma Distribution"},
                                              {"contact_person", "Ali Al-Hamdani"},
                                              {"phone", "777 300 310"},
                                              {"is_active", true}},
                                         Json{{"id", 311},
                                              {"name", "شركة اليمن للمستلزمات الطبية"},
                                              {"contact_person", "سارة محمد"},
                                              {"phone", "733 311 000"},
                                              {"is_active", false}}});
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    // Each language runs twice: once with the rows above, and once with an empty object, which the
    // notifier reads as empty lists. The suffix keeps the images of the two runs apart.
    for (const auto& [data, suffix] : {std::pair{payload, u""_s}, {Json::object(), u"_empty"_s}}) {
      serveDashboard(data);
      fetch();
      DistributorBoardScreen board(router, distributor.get());
      board.resize(760, 700);
      board.show();
      for (const auto& [tab, name] :
           {std::pair{int(DistributorBoardScreen::clinics), u"distributor_clinics"_s},
            {int(DistributorBoardScreen::suppliers), u"distributor_suppliers"_s}}) {
        board.tabBar()->setCurrentIndex(tab);
        // Runs again after each change of tab, so that cards which were not there for the first
        // tab are covered too.
        for (AppCard* card : board.findChildren<AppCard*>()) card->setAnimationDuration(0);
        QCoreApplication::processEvents();
        // The entries of the list have an animation of their own, which the card setting does not
        // end. The wait also requires that the list exists, and that holds for the empty payload
        // as well.
        EXPECT_TRUE(test::waitUntil([&] {
          auto* list = board.tabView(tab)->findChild<SeparatedListView*>();
          return list && !list->isAnimatingEntries();
        }));
        save(board, name + suffix, language);
      }
    }
  }
  // The builders are set on the class and not on one board, so they would stay in force for later
  // tests in the same process; empty ones take them out again.
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::clinics, {});
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::suppliers, {});
}

TEST_F(DistributorScreenshotTest, OnboardingSheetsInBothLanguages) {
  // A setting for all sheets, made before the first one opens, so that a save right after opening
  // shows the sheet in its final place.
  BottomSheet::setAnimationDuration(0);
  fetch();
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    DistributorBoardScreen board(router, distributor.get());
    board.resize(760, 1000);
    board.show();
    // Looks for a single-line and for a multi-line editor under the name, so the caller need not
    // know which kind a field is. A name that matches neither is passed over, and the field then
    // stays blank in the image.
    const auto fill = [](QWidget* sheet, const char* name, const QString& text) {
      if (auto* line = sheet->findChild<QLineEdit*>(QString::fromLatin1(name))) line->setText(text);
      if (auto* area = sheet->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
        area->setPlainText(text);
    };

    BottomSheet* supplier = openSupplierOnboardingSheet(&board, *distributor);
    fill(supplier->content(), "supplierNameField", u"Saba Pharma Distribution"_s);
    fill(supplier->content(), "supplierContactField", u"Ali Al-Hamdani"_s);
    fill(supplier->content(), "supplierPhoneField", u"777 300 310"_s);
    save(board, u"distributor_supplier_sheet"_s, language);
    supplier->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    BottomSheet* clinic = openClinicOnboardingSheet(&board, *distributor);
    QWidget* form = clinic->content();
    fill(form, "clinicNameField", u"Al-Noor Family Clinic"_s);
    fill(form, "clinicPhoneField", u"733 440 118"_s);
    fill(form, "clinicSubdomainField", u"alnoor"_s);
    fill(form, "clinicAddressField", u"Jamal Street, Taiz"_s);
    fill(form, "docFirstNameField", u"Huda"_s);
    fill(form, "docLastNameField", u"Saleh"_s);
    fill(form, "experienceField", u"9"_s);
    fill(form, "feeField", u"5000"_s);
    fill(form, "recPasswordField", u"desk-2026"_s);
    save(board, u"distributor_clinic_sheet"_s, language);
    // Index 1 turns the same form into the hospital one. What was typed before is not entered
    // again; only the director's name is added.
    form->findChild<QComboBox*>(u"clinicTypeBox"_s)->setCurrentIndex(1);
    fill(form, "directorNameField", u"Dr. Ali Saleh"_s);
    // The sections change places over time. The swap counts as done when the hospital part has a
    // height and the clinic part's maximum height is back at QWIDGETSIZE_MAX, Qt's value for no
    // limit; a save before that would show a half-open form.
    EXPECT_TRUE(test::waitUntil([&] {
      return form->findChild<QWidget*>(u"hospitalSection"_s)->height() > 0 &&
             form->findChild<QWidget*>(u"clinicSections"_s)->maximumHeight() == QWIDGETSIZE_MAX;
    }));
    save(board, u"distributor_clinic_sheet_hospital"_s, language);
    clinic->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace hc
