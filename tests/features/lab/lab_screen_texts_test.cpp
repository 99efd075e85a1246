// The laboratory's screens and dialogs over the demo data, read as a user
// reads them in each language: on an Arabic screen no English label of the
// system's own, on an English one no Arabic label, and in neither a raw key
// or an ISO timestamp. And the technician's path from a received tube to its
// requisition's dossier and cumulative report.

#include "core/edition_profile.h"
#include "features/lab/lab_area.h"
#include "features/lab/ui/cumulative_report_screen.h"
#include "features/lab/ui/hil_indices_dialog.h"
#include "features/lab/ui/lis_dossier_screen.h"

#include "features/demo_screen_fixture.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class LabScreenTexts : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    start(u"LAB_TECH"_s, {registerLabRepositories}, {registerLab});
  }

  // Scans `widget` in both languages, Arabic first.
  void expectBothLanguages(const QWidget& widget, const QString& what) {
    setLanguage("ar");
    expectArabicTexts(widget, demoData, what);
    setLanguage("en");
    expectEnglishTexts(widget, demoData, what);
    setLanguage("ar");
  }

  // Receives `barcode` at the accession station as a typed code.
  QWidget* receiveTube(const QString& barcode) {
    QWidget* station = open(u"/lis/accession"_s);
    if (!station) return nullptr;
    station->findChild<QLineEdit*>(u"barcodeField"_s)->setText(barcode);
    QTest::mouseClick(station->findChild<QPushButton*>(u"receiveButton"_s), Qt::LeftButton);
    waitForQuiet();
    return station;
  }

  // The names, analytes, analyzer and units of requisition 12, shown as they
  // come.
  const test::TextScanOptions demoData{
      .data = {u"Ahmed Ali Saleh"_s, u"PT-2026-000153"_s, u"Huda Nasser"_s, u"Nephrology"_s,
               u"Hemoglobin"_s, u"Platelets"_s, u"Potassium"_s, u"Glucose"_s,
               u"C-Reactive Protein"_s, u"Creatinine"_s, u"HBsAg"_s, u"Non-reactive"_s,
               u"Cobas c311"_s, u"Hematology"_s, u"Clinical Chemistry"_s, u"Serology"_s,
               u"Lavender"_s, u"Light Blue"_s, u"Dr. Huda Nasser"_s,
               // The edition's name, and the sample values the quick sheets
               // start with (a drug, a trauma patient's number).
               EditionProfile::current().nameEn, u"CIPROFLOXACIN"_s, u"PAT-TRAUMA-01"_s,
               // The control lots and analyzers of the QC and analyzer screens.
               u"Lyphochek Assayed Chemistry L1"_s, u"LOT-26481"_s, u"Liquichek Hematology H2"_s,
               u"LOT-77310"_s, u"Sysmex XN-550"_s, u"Roche c311"_s, u"C311-55821"_s, u"XN-10442"_s,
               u"XN-550"_s, u"Lab Tech"_s, u"1-3s"_s, u"ONLINE"_s, u"OFFLINE"_s}};
};

TEST_F(LabScreenTexts, EveryScreenSpeaksTheUsersLanguage) {
  QWidget* station = open(u"/lis/accession"_s);
  ASSERT_NE(station, nullptr);
  expectBothLanguages(*station, u"/lis/accession (empty)"_s);
  // A received tube and a rejected one on the card.
  for (const QString& barcode : {u"ACC-1001"_s, u"ACC-1003"_s}) {
    station = receiveTube(barcode);
    ASSERT_NE(station->findChild<QWidget*>(u"tubeCard"_s), nullptr) << barcode.toStdString();
    expectBothLanguages(*station, u"/lis/accession "_s + barcode);
  }
  for (const QString& path :
       {u"/lis/dossier/12"_s, u"/lis/report/12"_s, u"/lis/qc"_s, u"/lis/analyzers"_s}) {
    QWidget* page = open(path);
    ASSERT_NE(page, nullptr) << path.toStdString();
    expectBothLanguages(*page, path);
  }
}

TEST_F(LabScreenTexts, EveryDialogSpeaksTheUsersLanguage) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const struct {
      const char* dialog;
      QVariantMap arguments;
    } dialogs[] = {
        {"KirbyBauerSheet", {{u"cultureId"_s, 3}, {u"arabic"_s, arabic}}},
        {"EmergencyBloodReleaseDialog", {{u"arabic"_s, arabic}}},
        {"RejectSpecimenSheet",
         {{u"specimenId"_s, 102}, {u"label"_s, u"ACC-1002"_s}, {u"arabic"_s, arabic}}},
        {"DilutionDialog",
         {{u"resultId"_s, 1203}, {u"label"_s, u"Potassium"_s}, {u"arabic"_s, arabic}}},
        {"TubeLabelReprintSheet", {{u"specimenId"_s, 101}, {u"label"_s, u"ACC-1001"_s}}},
    };
    for (const auto& shown : dialogs) {
      QWidget* dialog = openDialog(QString::fromLatin1(shown.dialog), shown.arguments);
      ASSERT_NE(dialog, nullptr) << shown.dialog;
      const QString what = QString::fromLatin1(shown.dialog);
      if (arabic) {
        expectArabicTexts(*dialog, demoData, what);
      } else {
        expectEnglishTexts(*dialog, demoData, what);
      }
    }
  }
}

TEST_F(LabScreenTexts, TheSerumIndicesDialogSpeaksTheUsersLanguage) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    QWidget* station = receiveTube(u"ACC-1001"_s);
    ASSERT_NE(station, nullptr);
    QTest::mouseClick(station->findChild<QPushButton*>(u"recordHilButton"_s), Qt::LeftButton);
    auto* hil = station->window()->findChild<HilIndicesDialog*>();
    ASSERT_NE(hil, nullptr);
    if (QLatin1String(language) == "ar"_L1) {
      expectArabicTexts(*hil, demoData, u"HilIndicesDialog"_s);
    } else {
      expectEnglishTexts(*hil, demoData, u"HilIndicesDialog"_s);
    }
    CentredDialog::dismissOf(hil);
    waitForQuiet();
    flushDeletes();
  }
}

TEST_F(LabScreenTexts, AReceivedTubeLeadsToItsDossierAndTheCumulativeReport) {
  QWidget* station = receiveTube(u"ACC-1001"_s);
  ASSERT_NE(station, nullptr);
  auto* dossierLink = station->findChild<QPushButton*>(u"openDossierButton"_s);
  ASSERT_NE(dossierLink, nullptr);
  QTest::mouseClick(dossierLink, Qt::LeftButton);
  waitForQuiet();
  EXPECT_EQ(router->location(), u"/lis/dossier/12"_s);
  auto* dossier = host->currentPageWidget()->findChild<LisDossierScreen*>();
  if (!dossier) dossier = qobject_cast<LisDossierScreen*>(host->currentPageWidget());
  ASSERT_NE(dossier, nullptr);

  auto* reportLink = dossier->findChild<QAbstractButton*>(u"cumulativeReportButton"_s);
  ASSERT_NE(reportLink, nullptr);
  QTest::mouseClick(reportLink, Qt::LeftButton);
  waitForQuiet();
  EXPECT_EQ(router->location(), u"/lis/report/12"_s);
  QWidget* page = host->currentPageWidget();
  EXPECT_TRUE(qobject_cast<CumulativeReportScreen*>(page) ||
              page->findChild<CumulativeReportScreen*>());
}

}  // namespace
}  // namespace hc
