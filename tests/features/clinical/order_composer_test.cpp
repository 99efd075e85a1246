// The order composer driven as a doctor would: each kind's sheet, its checks,
// steppers, toggles and preset chips, the catalogue options from the loopback
// server and what a pick fills in.

#include "features/clinical/ui/clinical_order_composer.h"

#include "clinical_workspace_fixture.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/clinical/clinical_area.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/gate.h"
#include "support/test_output.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks the order composer on two levels. The first tests call the free functions that turn a
// catalogue row into form values, tile texts and counselling text, without a window. The fixture
// tests then open the composer in a bottom sheet, work it with clicks and key presses, and read
// the outcome from its widgets, its state and its signals. Searches go through the dashboard
// notifier to the loopback server unless a test hands in its own search function. Commits are
// followed as far as the commitRequested signal; no order is posted here. The last fixture saves
// pictures of the sheets.
const QString kMedicationsUrl = u"/api/catalog/medications/"_s;

// --- the rules without the sheet -----------------------------------------------

TEST(CatalogPickTest, WhatAPickSelectsAndFills) {
  // One catalogue row and the pick expected from it. An empty optional means the pick leaves that
  // form field alone, which is not the same as filling it with an empty string.
  struct Case {
    const char* name;
    const char* kind;
    bool arabic;
    const char* row;
    // No value stands for an id that cannot be read, while a row without an id gives 0.
    std::optional<qint64> id;
    std::optional<QString> itemName;
    QString detail;
    std::optional<QString> dose, notes, fee, days;
    // Expected for a medication with a usable id only: row "15" gives 15, a missing id gives none
    // although itemId is 0, and procedure 4 gives none either.
    std::optional<qint64> lookup;
  };
  // The detail joins form and strength, as in "Capsule 500 mg", and falls back to the category
  // when both are missing. Notes holding "EN:" and "AR:" parts are cut down to the composer's
  // language, in whichever order the parts come. The strength becomes the dose for a prescription
  // only: the procedure's "n/a" shows up in the detail and nowhere else. A fee stays text, so
  // "15000.50" keeps its last zero.
  const Case cases[] = {
      {"a medication, English",
       "prescription",
       false,
       R"({"id": "15", "name": "Amoxil", "name_ar": "أموكسيل", "form": "Capsule",
           "strength": "500 mg", "notes": "EN: With water AR: مع الماء"})",
       15,
       u"Amoxil"_s,
       u"Capsule 500 mg"_s,
       u"500 mg"_s,
       u"With water"_s,
       {},
       {},
       15},
      {"the same, Arabic",
       "prescription",
       true,
       R"({"id": "15", "name": "Amoxil", "name_ar": "أموكسيل", "form": "Capsule",
           "strength": "500 mg", "notes": "EN: With water AR: مع الماء"})",
       15,
       u"أموكسيل"_s,
       u"Capsule 500 mg"_s,
       u"500 mg"_s,
       u"مع الماء"_s,
       {},
       {},
       15},
      {"no id: 0, no lookup; empty Arabic name",
       "prescription",
       true,
       R"({"name": "Syrup", "name_ar": "", "category": "Antitussive"})",
       0,
       u"Syrup"_s,
       u"Antitussive"_s,
       {},
       {},
       {},
       {},
       {}},
      {"an id that is no whole number",
       "prescription",
       false,
       R"({"id": "m-1", "text": "Drops", "form": "Bottle"})",
       {},
       u"Drops"_s,
       u"Bottle"_s,
       {},
       {},
       {},
       {},
       {}},
      {"a procedure priced, not costed",
       "procedure",
       false,
       R"({"id": 4, "name": "Suturing", "price": 20000, "details": "AR: خياطة EN: Stitches",
           "expected_hospital_days": 2, "strength": "n/a"})",
       4,
       u"Suturing"_s,
       u"n/a"_s,
       {},
       u"Stitches"_s,
       u"20000"_s,
       u"2"_s,
       {}},
      {"a procedure's cost as text wins",
       "procedure",
       true,
       R"({"id": 5, "name": "Cast", "cost": "15000.50", "price": 9})",
       5,
       u"Cast"_s,
       u""_s,
       {},
       {},
       u"15000.50"_s,
       {},
       {}},
      {"a laboratory pick only selects",
       "lab",
       false,
       R"({"id": 9, "name": "CBC", "strength": "x", "notes": "y", "price": 5})",
       9,
       u"CBC"_s,
       u"x"_s,
       {},
       {},
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same expectations below.
    SCOPED_TRACE(c.name);
    const CatalogPick pick = catalogPickOf(parseJson(c.row), QString::fromLatin1(c.kind), c.arabic);
    EXPECT_EQ(pick.itemId, c.id);
    EXPECT_EQ(pick.itemName, c.itemName);
    EXPECT_EQ(pick.itemDetail, c.detail);
    EXPECT_EQ(pick.dose, c.dose);
    EXPECT_EQ(pick.notes, c.notes);
    EXPECT_EQ(pick.procedureFee, c.fee);
    EXPECT_EQ(pick.hospitalDays, c.days);
    EXPECT_EQ(pick.pharmacyLookupId, c.lookup);
  }
  // Both procedure texts go through the same language split. "Walk" has no markers and is taken
  // whole, even for Arabic, and a row without any name leaves itemName without a value.
  const CatalogPick procedure = catalogPickOf(
      parseJson(R"({"preop_preparations": "EN: Fast 8 h AR: صيام", "recovery_protocol": "Walk"})"),
      u"procedure"_s, true);
  EXPECT_EQ(procedure.preOpPreparations, u"صيام"_s);
  EXPECT_EQ(procedure.recoveryProtocol, u"Walk"_s);
  EXPECT_EQ(procedure.itemName, std::nullopt);
}

TEST(CatalogOptionTextTest, WhatATileShowsAndWhatAPickLeaves) {
  // The score is given as text and the flag says false, yet the row counts as promoted: a score
  // that reads as a positive number is enough. The star in the search field depends on the flag
  // instead.
  const Json scored = parseJson(R"({"name": "Ibuprofen", "promotion_score": "2",
                                    "is_promoted": false})");
  EXPECT_TRUE(catalogOptionPromoted(scored));
  EXPECT_EQ(catalogPickFieldText(scored, false), u"Ibuprofen"_s) << "the score earns no star";
  const Json flagged = parseJson(R"({"name": "Panadol", "name_ar": "بنادول", "is_promoted": true,
                                     "stock_status": "out_of_stock"})");
  // Either the stock_status text or a false is_in_stock marks a row as out of stock.
  EXPECT_TRUE(catalogOptionOutOfStock(flagged));
  EXPECT_EQ(catalogPickFieldText(flagged, true), u"⭐ بنادول"_s);
  // The fallbacks differ by place: a nameless row leaves "Unknown" in the search field but is
  // called "Item" on its tile.
  EXPECT_EQ(catalogPickFieldText(parseJson("{}"), false), u"Unknown"_s);
  // A score that is no number is ignored rather than treated as a promotion.
  EXPECT_FALSE(catalogOptionPromoted(parseJson(R"({"promotion_score": "high"})")));
  EXPECT_TRUE(catalogOptionOutOfStock(parseJson(R"({"is_in_stock": false})")));
  // Only a real JSON false counts; the text "false" leaves the option in stock.
  EXPECT_FALSE(catalogOptionOutOfStock(parseJson(R"({"is_in_stock": "false"})")));

  // With an active ingredient the line is the ingredient, a bullet, then the strength or, failing
  // that, the form. Without one it is the form, a space, then the strength or the category. An
  // empty ingredient counts as missing. The space stays even when a half is empty, which gives " 5
  // ml" for a strength alone and " " for an empty row.
  const std::pair<const char*, QString> lines[] = {
      {R"({"active_ingredient": "Amoxicillin", "strength": "500 mg", "form": "Cap"})",
       u"Amoxicillin • 500 mg"_s},
      {R"({"active_ingredient": "Amoxicillin", "form": "Cap"})", u"Amoxicillin • Cap"_s},
      {R"({"form": "Tablet", "category": "Analgesic"})", u"Tablet Analgesic"_s},
      {R"({"active_ingredient": "", "strength": "5 ml"})", u" 5 ml"_s},
      {R"({})", u" "_s},
  };
  for (const auto& [row, line] : lines) EXPECT_EQ(catalogOptionSecondLine(parseJson(row)), line);
  EXPECT_EQ(catalogOptionName(parseJson("{}"), true), u"Item"_s);
  EXPECT_EQ(catalogOptionPrice(parseJson(R"({"price": 1200})")), u"1200 YER"_s);
  // A missing price gives no value rather than "0 YER", so a caller can tell unpriced from free.
  EXPECT_EQ(catalogOptionPrice(parseJson("{}")), std::nullopt);
}

TEST(CounsellingAdviceTest, AppendsAfterAFullStopOrAddsOne) {
  struct Case {
    QString current;
    QString advice;
    QString result;
  };
  // The current text is trimmed first. Blank text gives the advice alone; text ending in a full
  // stop gets just a space; other text gets ". ". So "  after food  " becomes "after food. " plus
  // the advice. What ends the text decides, not its language.
  const Case cases[] = {
      {u""_s, u"Shake well before use."_s, u"Shake well before use."_s},
      {u"  "_s, u"A."_s, u"A."_s},
      {u"Take with a full glass of water."_s, u"Shake well before use."_s,
       u"Take with a full glass of water. Shake well before use."_s},
      {u"  after food  "_s, u"May cause drowsiness. Avoid driving."_s,
       u"after food. May cause drowsiness. Avoid driving."_s},
      {u"بعد الأكل."_s, u"رج العبوة جيداً قبل الاستعمال."_s,
       u"بعد الأكل. رج العبوة جيداً قبل الاستعمال."_s},
      {u"mixed بعد الأكل"_s, u"x"_s, u"mixed بعد الأكل. x"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(appendCounsellingAdvice(c.current, c.advice), c.result) << c.current.toStdString();
  }
}

// --- the sheet -------------------------------------------------------------------

QCoro::Task<std::vector<Json>> heldSearch(std::shared_ptr<test::Gate> gate, QString query) {
  // Only the query "pa" waits for the gate; other queries answer without it. Gate and query are
  // taken by value, so the suspended coroutine owns its copies after the caller has returned.
  if (query == u"pa"_s) co_await gate->wait();
  std::vector<Json> rows{Json{{"id", 1}, {"name", toStd(u"Result of "_s + query)}}};
  co_return rows;
}

// Shows a plain window and opens composers in it as bottom sheets, with the workspace fixture
// supplying server, repository and session. The helpers look widgets up by object name inside the
// composer opened last, so each call to open() moves them on to the new sheet.
class OrderComposerTest : public test::WidgetTest, public test::ClinicalWorkspaceServer {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(760, 820);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Taken down from the outside in. The window goes first with its sheets, then pending deletes
  // run, and only then the notifier goes, because the composer's search function calls it. The
  // server side is closed after its users.
  void TearDown() override {
    window.reset();
    flushDeletes();
    notifier.reset();
    tearDownWorkspace();
    WidgetTest::TearDown();
  }

  // The lambda looks at the notifier when a search runs, not when the composer is built, so the
  // notifier has to outlive each composer using this search.
  ComposerCatalogSearch serverSearch() {
    return [this](QString kind, QString query) {
      return notifier->searchCatalog(std::move(kind), std::move(query));
    };
  }

  // Without a search argument the composer asks the loopback server. The 7 is the appointment id.
  // The new composer is handed to the sheet and goes away with it, so the fixture keeps QPointers
  // and never deletes it.
  ClinicalOrderComposer& open(const QString& kind, bool arabic, ComposerCatalogSearch search = {}) {
    composer =
        new ClinicalOrderComposer({.search = search ? search : serverSearch()}, kind, 7, arabic);
    sheet = BottomSheet::open(window.get(), composer);
    QCoreApplication::processEvents();
    return *composer;
  }
  template <typename T = QWidget>
  T* part(const QString& name) const {
    // Finds hidden widgets too, and gives null for an unknown name. shown() allows for null, but
    // lineText() uses the result directly and needs a name that exists.
    return composer->findChild<T*>(name);
  }
  bool shown(const QString& name) const {
    QWidget* widget = part(name);
    // Visibility is measured relative to the composer, so an animating or covered sheet does not
    // change the answer. A missing widget counts as not shown.
    return widget && widget->isVisibleTo(composer);
  }
  QString lineText(const QString& name) const { return part<QLineEdit>(name)->text(); }
  // The message label is found by the field's name plus "Error". A hidden label reads as no error
  // even if it still holds an old text; the null string returned then compares equal to an empty
  // one.
  QString error(const QString& name) const {
    auto* label = part<QLabel>(name + u"Error"_s);
    return label && label->isVisibleTo(composer) ? label->text() : QString();
  }
  // All chips share one object name, so they are told apart by their visible label, which depends
  // on the composer's language. Chips in a hidden block are found as well; null means no chip has
  // that label.
  QPushButton* presetChip(const QString& label) const {
    for (QPushButton* chip : composer->findChildren<QPushButton*>(u"presetChip"_s)) {
      if (chip->text() == label) return chip;
    }
    return nullptr;
  }
  void click(const QString& name) {
    QTest::mouseClick(part<QAbstractButton>(name), Qt::LeftButton);
  }
  // Types `text` into the search field and waits for the options of it.
  void typeSearch(const QString& text) {
    // Types at the cursor and does not clear the field first: after "pa", typing "n" searches for
    // "pan".
    QTest::keyClicks(composer->searchField(), text);
    // The wait ends when no search is running, whether or not rows came back; callers check
    // optionsShown() themselves.
    EXPECT_TRUE(test::waitUntil([this] { return !composer->isSearching(); }));
  }

  // A member initialiser, so it runs when the fixture is constructed and before any SetUp. It can
  // use repository, session and clock because base classes are constructed before members.
  std::unique_ptr<DoctorDashboardNotifier> notifier =
      std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
          .repository = repository, .session = session, .clock = clock, .catalogs = [this] {
            // Each call builds a fresh catalogue repository whose cache boxes are opened through
            // the fixture, which keeps cached rows under the test's control.
            return std::make_shared<ClinicalCatalogRepository>(
                client, [this](const QString& name) { return openCacheBox(name); });
          }});
  std::unique_ptr<QWidget> window;
  // Turns null once the closed sheet's deferred deletes have run, which lets the tests check that
  // closing really destroys the composer.
  QPointer<ClinicalOrderComposer> composer;
  QPointer<BottomSheet> sheet;
};

TEST_F(OrderComposerTest, EachKindHasItsTitleSectionStartingValuesAndChecks) {
  // Two flags for two groups of checks: the catalogue pick, and the dose, frequency and duration
  // fields.
  struct Case {
    const char* kind;
    QString arabicTitle;
    QString englishTitle;
    const char* section;  // a part only this kind's section shows
    bool searchRequired;
    bool fieldsRequired;
  };
  // The procedure is the one kind here that can be committed without a pick, and the prescription
  // the one whose dose fields are checked. "referral" gets the general order title and no special
  // section.
  const Case cases[] = {
      {"prescription", u"تحرير روشتة إلكترونية (E-Prescription)"_s,
       u"Digital Prescription (E-Rx)"_s, "composerDose", true, true},
      {"lab", u"طلب فحوصات مخبرية (LIS Order)"_s, u"Laboratory Diagnostic Order"_s,
       "composerRoutine", true, false},
      {"radiology", u"طلب أشعة وتصوير طبي (PACS)"_s, u"Radiology & Imaging Study"_s,
       "composerRoutine", true, false},
      {"procedure", u"توثيق إجراء / جراحة عيادية"_s, u"Treatment Procedure / Surgery"_s,
       "composerProcedureFee", false, false},
      {"device", u"طلب دعامة / جهاز مساعد"_s, u"Orthopedic Device / Brace"_s, "composerNotes", true,
       false},
      {"referral", u"إصدار أمر سريري"_s, u"Issue Clinical Order"_s, "composerNotes", true, false},
  };
  const QString sections[] = {u"composerDose"_s, u"composerRoutine"_s, u"composerProcedureFee"_s,
                              u"composerNotes"_s};
  for (const Case& c : cases) {
    for (const bool arabic : {true, false}) {
      SCOPED_TRACE(std::string(c.kind) + (arabic ? " ar" : " en"));
      open(QString::fromLatin1(c.kind), arabic);
      EXPECT_EQ(part<ElidedLabel>(u"composerTitle"_s)->text(),
                arabic ? c.arabicTitle : c.englishTitle);
      EXPECT_TRUE(shown(QString::fromLatin1(c.section)));
      for (const QString& other : sections) {
        if (other == u"composerNotes"_s) continue;  // most kinds have notes
        if (other != QLatin1String(c.section)) {
          EXPECT_FALSE(shown(other)) << other.toStdString();
        }
      }
      EXPECT_FALSE(shown(u"composerSelection"_s));
      // Checked for each kind, as the field exists with its starting value even where its section
      // is hidden.
      EXPECT_EQ(lineText(u"composerHospitalDays"_s), u"0"_s);
      if (QLatin1String(c.kind) == "prescription") {
        EXPECT_TRUE(part<QPushButton>(u"composerRoute_oral"_s)->isChecked());
        EXPECT_TRUE(part<QPushButton>(u"composerMeal_any"_s)->isChecked());
        EXPECT_EQ(lineText(u"composerQuantity"_s), u"1"_s);
        EXPECT_EQ(lineText(u"composerRefills"_s), u"0"_s);
        EXPECT_FALSE(shown(u"composerPrnBlock"_s));
      }
      if (QLatin1String(c.kind) == "procedure") {
        EXPECT_TRUE(shown(u"composerHospitalDays"_s));
      }

      // The checks run only on commit.
      QSignalSpy committed(composer.data(), &ClinicalOrderComposer::commitRequested);
      // Taken before the click, to show that a freshly opened form is not covered in errors.
      EXPECT_EQ(error(u"composerSearch"_s), QString());
      click(u"composerCommit"_s);
      EXPECT_EQ(error(u"composerSearch"_s),
                c.searchRequired ? (arabic ? u"هذا الحقل مطلوب"_s : u"Required"_s) : QString());
      const QString fieldMessage =
          c.fieldsRequired ? (arabic ? u"مطلوب"_s : u"Required"_s) : QString();
      for (const QString& field :
           {u"composerDose"_s, u"composerFrequency"_s, u"composerDuration"_s}) {
        // For the other kinds these fields are hidden and must not hold up the commit, so no
        // message is expected.
        EXPECT_EQ(error(field), fieldMessage) << field.toStdString();
      }
      // An empty prescription, for example, ends with four messages and no signal, while an empty
      // procedure emits the signal once.
      EXPECT_EQ(committed.size(), c.searchRequired ? 0 : 1);

      // The close button adds nothing and closes the sheet.
      click(u"composerClose"_s);
      // Closing deletes the composer later, through the event loop; without this flush the null
      // check would come too soon.
      flushDeletes();
      EXPECT_TRUE(composer.isNull());
    }
  }
}

TEST_F(OrderComposerTest, BlankDoseFrequencyOrDurationFailsOnlyItsOwnField) {
  open(u"prescription"_s, false);
  composer->applyCatalogPick(parseJson(R"({"id": 3, "name": "Paracetamol"})"));
  part<QLineEdit>(u"composerDose"_s)->setText(u"1 tab"_s);
  // Three spaces look filled but count as blank.
  part<QLineEdit>(u"composerFrequency"_s)->setText(u"   "_s);
  part<QLineEdit>(u"composerDuration"_s)->setText(u"5 days"_s);
  QSignalSpy committed(composer.data(), &ClinicalOrderComposer::commitRequested);
  click(u"composerCommit"_s);
  // The pick and the filled dose pass at the same commit, so one failing field does not mark the
  // others.
  EXPECT_EQ(error(u"composerSearch"_s), QString());
  EXPECT_EQ(error(u"composerDose"_s), QString());
  EXPECT_EQ(error(u"composerFrequency"_s), u"Required"_s);
  EXPECT_TRUE(committed.isEmpty());

  // The typed text follows the three spaces already there. The form then carries "   daily":
  // trimming serves the check alone and does not alter what is handed on.
  QTest::keyClicks(part<QLineEdit>(u"composerFrequency"_s), u"daily"_s);
  click(u"composerCommit"_s);
  ASSERT_EQ(committed.size(), 1);
  // The signal carries the whole form state as its first argument, and the spy stores that as a
  // QVariant.
  const auto form = committed.first().first().value<ClinicalOrderComposerState>();
  EXPECT_EQ(form.selectedItemId, 3);
  EXPECT_EQ(form.frequency, u"   daily"_s);
  EXPECT_EQ(form.route, u"oral"_s);

  // While a commit runs the button does nothing.
  composer->setSubmitting(true);
  EXPECT_FALSE(part<QPushButton>(u"composerCommit"_s)->isEnabled());
  // Calls the commit directly, past the disabled button, to show that the composer itself refuses
  // a second run. The count stays at 1.
  composer->commitOrder();
  EXPECT_EQ(committed.size(), 1);
}

TEST_F(OrderComposerTest, SteppersStepFromWhatIsTyped) {
  open(u"prescription"_s, true);
  struct Case {
    const char* field;
    QString typed;
    const char* button;
    QString result;
  };
  // Quantity has a floor of 1 and refills a floor of 0. Text that is no number steps as if it were
  // the floor: "abc" plus one gives 2 for quantity, "x" plus one gives 1 for refills. At or below
  // the floor Minus does nothing, so "abc" and a typed "0" stay as they are and are not corrected.
  const Case cases[] = {
      {"composerQuantity", u"1"_s, "Minus", u"1"_s},
      {"composerQuantity", u"1"_s, "Plus", u"2"_s},
      {"composerQuantity", u"abc"_s, "Plus", u"2"_s},
      {"composerQuantity", u"abc"_s, "Minus", u"abc"_s},
      {"composerQuantity", u"7"_s, "Minus", u"6"_s},
      {"composerQuantity", u"0"_s, "Minus", u"0"_s},
      {"composerRefills", u"0"_s, "Minus", u"0"_s},
      {"composerRefills", u"0"_s, "Plus", u"1"_s},
      {"composerRefills", u"x"_s, "Plus", u"1"_s},
      {"composerRefills", u"3"_s, "Minus", u"2"_s},
  };
  for (const Case& c : cases) {
    const QString field = QString::fromLatin1(c.field);
    SCOPED_TRACE(field.toStdString() + " " + c.typed.toStdString() + " " + c.button);
    // Each row types its own starting value, so the rows do not depend on one another.
    part<QLineEdit>(field)->setText(c.typed);
    click(field + QString::fromLatin1(c.button));
    EXPECT_EQ(lineText(field), c.result);
  }
}

TEST_F(OrderComposerTest, TypedNumbersThatDoNotReadAreRefusedUnderTheirFields) {
  // A procedure needs no pick: only its numbers stand in the way.
  open(u"procedure"_s, false);
  QSignalSpy committed(composer.data(), &ClinicalOrderComposer::commitRequested);
  part<QLineEdit>(u"composerProcedureFee"_s)->setText(u"abc"_s);
  // A minus sign reads as a valid integer, so this covers the range check, while "abc" in the fee
  // covers the reading itself.
  part<QLineEdit>(u"composerHospitalDays"_s)->setText(u"-2"_s);
  click(u"composerCommit"_s);
  // Both messages come from the same click: the checks do not stop at the first bad field.
  EXPECT_EQ(error(u"composerProcedureFee"_s), u"Enter the fee as an amount of 0 or more."_s);
  EXPECT_EQ(error(u"composerHospitalDays"_s), u"Enter a whole number of 0 or more."_s);
  EXPECT_EQ(committed.size(), 0);
  part<QLineEdit>(u"composerProcedureFee"_s)->setText(u"15000"_s);
  part<QLineEdit>(u"composerHospitalDays"_s)->setText(u"1"_s);
  click(u"composerCommit"_s);
  // The old message goes away with the next commit once the value reads.
  EXPECT_EQ(error(u"composerProcedureFee"_s), QString());
  ASSERT_EQ(committed.size(), 1);
  click(u"composerClose"_s);
  flushDeletes();

  // "two" is not dispensed as one pack.
  open(u"prescription"_s, true);
  part<QLineEdit>(u"composerQuantity"_s)->setText(u"two"_s);
  click(u"composerCommit"_s);
  EXPECT_EQ(error(u"composerQuantity"_s), u"الكمية يجب أن تكون رقماً صحيحاً لا يقل عن 1."_s);
  // The untouched refills still hold their starting "0", which is valid, so the bad quantity marks
  // its own field only.
  EXPECT_EQ(error(u"composerRefills"_s), QString());
}

TEST_F(OrderComposerTest, PrnToggleAndThePrnFrequencyChipShowTheCondition) {
  open(u"prescription"_s, false);
  EXPECT_FALSE(shown(u"composerPrnBlock"_s));
  // The condition chips exist from the start and are merely hidden with their block, so
  // presetChip() finds one here and its visibility can be tested.
  EXPECT_EQ(presetChip(u"Severe pain"_s)->isVisibleTo(composer), false);

  // This frequency chip does two things: it writes its text and ticks the as-needed box, which
  // opens the condition block.
  QTest::mouseClick(presetChip(u"As needed (PRN)"_s), Qt::LeftButton);
  EXPECT_TRUE(shown(u"composerPrnBlock"_s));
  EXPECT_TRUE(part<QCheckBox>(u"composerPrn"_s)->isChecked());
  EXPECT_EQ(lineText(u"composerFrequency"_s), u"PRN as needed / عند اللزوم"_s);
  EXPECT_TRUE(composer->state().prn);
  QTest::keyClicks(part<QLineEdit>(u"composerPrnCondition"_s), u"pain"_s);

  // Unticking hides the block and clears the flag but keeps both texts, so a doctor who ticks the
  // box again has lost nothing.
  part<QCheckBox>(u"composerPrn"_s)->click();
  EXPECT_FALSE(shown(u"composerPrnBlock"_s));
  EXPECT_FALSE(composer->state().prn);
  EXPECT_EQ(lineText(u"composerFrequency"_s), u"PRN as needed / عند اللزوم"_s);
  EXPECT_EQ(lineText(u"composerPrnCondition"_s), u"pain"_s);

  part<QCheckBox>(u"composerPrn"_s)->click();
  EXPECT_TRUE(shown(u"composerPrnBlock"_s));
  part<QCheckBox>(u"composerDaw"_s)->click();
  EXPECT_TRUE(composer->state().daw);
  // Route and meal timing are separate groups: choosing one leaves the other alone, and the state
  // stores the short code from the widget's name.
  click(u"composerRoute_iv"_s);
  click(u"composerMeal_bedtime"_s);
  EXPECT_EQ(composer->state().route, u"iv"_s);
  EXPECT_EQ(composer->state().mealTiming, u"bedtime"_s);
  click(u"composerRoute_iv"_s);  // the selected chip stays selected
  EXPECT_TRUE(part<QPushButton>(u"composerRoute_iv"_s)->isChecked());
}

TEST_F(OrderComposerTest, EveryPresetChipWritesItsTextIntoItsField) {
  struct Expected {
    QString label;
    PresetField field;
    QString text;
  };
  // Each label with the field it serves and the exact text it writes. Most texts carry both
  // languages whatever the composer's own language; the instructions are in English here and would
  // be Arabic in an Arabic composer.
  const Expected table[] = {
      {u"1 Tab"_s, PresetField::dose, u"1 Tablet / قرص واحد"_s},
      {u"2 Tabs"_s, PresetField::dose, u"2 Tablets / قرصين"_s},
      {u"1 Cap"_s, PresetField::dose, u"1 Capsule / كبسولة واحدة"_s},
      {u"5 ml (tsp)"_s, PresetField::dose, u"5 ml (ملعقة صغيرة)"_s},
      {u"10 ml (tbsp)"_s, PresetField::dose, u"10 ml (ملعقة كبيرة)"_s},
      {u"1 Ampoule"_s, PresetField::dose, u"1 Ampoule / أمبولة واحدة"_s},
      {u"1 Vial"_s, PresetField::dose, u"1 Vial / فيال واحد"_s},
      {u"2 Puffs"_s, PresetField::dose, u"2 Puffs / بختين"_s},
      {u"2 Drops"_s, PresetField::dose, u"2 Drops / نقطتين"_s},
      {u"Once daily (OD)"_s, PresetField::frequency, u"Once daily / مرة يومياً"_s},
      {u"Twice daily (BID)"_s, PresetField::frequency, u"Twice daily (q12h) / كل 12 ساعة"_s},
      {u"3 times daily (TID)"_s, PresetField::frequency, u"Three times daily (q8h) / كل 8 ساعات"_s},
      {u"4 times daily (QID)"_s, PresetField::frequency, u"Four times daily (q6h) / كل 6 ساعات"_s},
      {u"At bedtime (HS)"_s, PresetField::frequency, u"At bedtime / قبل النوم"_s},
      {u"As needed (PRN)"_s, PresetField::frequency, u"PRN as needed / عند اللزوم"_s},
      {u"3 days"_s, PresetField::duration, u"3 Days / ثلاثة أيام"_s},
      {u"5 days"_s, PresetField::duration, u"5 Days / خمسة أيام"_s},
      {u"7 days (1 week)"_s, PresetField::duration, u"7 Days / أسبوع"_s},
      {u"10 days"_s, PresetField::duration, u"10 Days / عشرة أيام"_s},
      {u"14 days (2 weeks)"_s, PresetField::duration, u"14 Days / أسبوعين"_s},
      {u"1 month"_s, PresetField::duration, u"1 Month / شهر كامل"_s},
      {u"Continuous"_s, PresetField::duration, u"Continuous / علاج مستمر"_s},
      {u"Severe pain"_s, PresetField::prnCondition,
       u"عند الشعور بالألم الشديد / For severe pain"_s},
      {u"Fever > 38.5°C"_s, PresetField::prnCondition,
       u"عند ارتفاع الحرارة فوق 38.5°C / Fever > 38.5C"_s},
      {u"Nausea or vomiting"_s, PresetField::prnCondition,
       u"عند حدوث غثيان أو قيء / If nausea/vomiting occurs"_s},
      {u"Shortness of breath"_s, PresetField::prnCondition,
       u"عند نوبات ضيق التنفس / In acute dyspnea"_s},
      {u"Headache"_s, PresetField::prnCondition, u"عند الصداع / For headache"_s},
      {u"Plenty of water"_s, PresetField::instructions, u"Take with a full glass of water."_s},
      {u"Complete the course"_s, PresetField::instructions,
       u"Complete the full course as prescribed."_s},
      {u"Do not crush or chew"_s, PresetField::instructions, u"Do not crush or chew."_s},
      {u"Causes drowsiness"_s, PresetField::instructions,
       u"May cause drowsiness. Avoid driving."_s},
      {u"Shake well"_s, PresetField::instructions, u"Shake well before use."_s},
  };
  open(u"prescription"_s, false);
  // Opens the as-needed block first, so that its condition chips are visible and can take a mouse
  // click.
  part<QCheckBox>(u"composerPrn"_s)->click();
  // Ties the table to the composer: a chip added or removed there without a matching row here
  // fails the test.
  EXPECT_EQ(composer->findChildren<QPushButton*>(u"presetChip"_s).size(), std::size(table));
  // A preset's target is either a one-line or a multi-line field, and each has its own way to read
  // the text. The second cast is used unchecked, so a third kind of widget would need a branch
  // here.
  const auto fieldText = [this](PresetField field) {
    QWidget* target = composer->presetTarget(field);
    if (auto* line = qobject_cast<QLineEdit*>(target)) return line->text();
    return qobject_cast<QPlainTextEdit*>(target)->toPlainText();
  };
  for (const Expected& row : table) {
    SCOPED_TRACE(row.label.toStdString());
    QWidget* target = composer->presetTarget(row.field);
    // Presets replace whatever the field held; counselling starts empty here.
    if (auto* line = qobject_cast<QLineEdit*>(target)) line->setText(u"500mg"_s);
    // The multi-line field is emptied because its chips append. Without this the second
    // instruction would follow the first and no longer equal its row.
    if (auto* area = qobject_cast<QPlainTextEdit*>(target)) area->clear();
    QPushButton* chip = presetChip(row.label);
    // Stops the test here, because clicking a null chip below would crash it.
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(fieldText(row.field), row.text);
  }
}

TEST_F(OrderComposerTest, CounsellingChipsAppendInTheComposersLanguage) {
  open(u"prescription"_s, false);
  auto* notes = part<QPlainTextEdit>(u"composerNotes"_s);
  QTest::mouseClick(presetChip(u"Plenty of water"_s), Qt::LeftButton);
  QTest::mouseClick(presetChip(u"Shake well"_s), Qt::LeftButton);
  // The first advice already ends in a full stop, so just a space is added before the second.
  EXPECT_EQ(notes->toPlainText(), u"Take with a full glass of water. Shake well before use."_s);
  // Spaces around hand-typed text are dropped and the missing full stop is supplied when the next
  // advice arrives.
  notes->setPlainText(u"  after food  "_s);
  QTest::mouseClick(presetChip(u"Causes drowsiness"_s), Qt::LeftButton);
  EXPECT_EQ(notes->toPlainText(), u"after food. May cause drowsiness. Avoid driving."_s);

  open(u"prescription"_s, true);
  // open() has switched to a new composer, so the notes field must be fetched again; the old
  // pointer belongs to the earlier sheet.
  notes = part<QPlainTextEdit>(u"composerNotes"_s);
  QTest::mouseClick(presetChip(u"يسبب النعاس"_s), Qt::LeftButton);
  // The same chip twice gives the sentence twice: there is no check for repeated advice.
  QTest::mouseClick(presetChip(u"يسبب النعاس"_s), Qt::LeftButton);
  EXPECT_EQ(notes->toPlainText(),
            u"تجنب قيادة السيارة لاحتمال الشعور بالنعاس. "
            u"تجنب قيادة السيارة لاحتمال الشعور بالنعاس."_s);
}

TEST_F(OrderComposerTest, StatTurnsTheCommitButtonRed) {
  open(u"radiology"_s, false);
  // Kept for the end of the test, where going back to routine must bring exactly this colour back.
  const QColor accent = composer->commitColor();
  EXPECT_EQ(accent, orderKindDesign(u"radiology"_s).accent);
  click(u"composerStat"_s);
  EXPECT_TRUE(composer->state().stat);
  // The urgent red replaces the accent of the order kind, whatever that accent is.
  EXPECT_EQ(composer->commitColor(), QColor(0xD6, 0x3B, 0x3B));
  click(u"composerRoutine"_s);
  EXPECT_FALSE(composer->state().stat);
  EXPECT_EQ(composer->commitColor(), accent);
}

TEST_F(OrderComposerTest, OptionsComeFromTheServerAndAPickFillsTheForm) {
  // The server sends the same three rows whatever is asked, so any narrowing or sorting seen below
  // is done on the client. One id is text and one a number, and both must work.
  server.on("GET", kMedicationsUrl,
            Reply::success(ServerJson::array({
                {{"id", "15"},
                 {"name", "Amoxil"},
                 {"name_ar", "أموكسيل"},
                 {"active_ingredient", "Amoxicillin"},
                 {"strength", "500 mg"},
                 {"form", "Capsule"},
                 {"price", 1200},
                 {"notes", "EN: With water AR: مع الماء"}},
                {{"id", 16},
                 {"name", "Amoxiclav"},
                 {"is_promoted", true},
                 {"is_in_stock", false},
                 {"form", "Tablet"},
                 {"category", "Antibiotic"}},
                {{"id", 17}, {"name", "Paracetamol"}},
            })));
  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "ar" : "en");
    open(u"prescription"_s, arabic);
    // Drops requests from opening the sheet and from the previous language, so the check for no
    // request below counts this typing alone.
    server.clearReceived();
    QSignalSpy lookups(composer.data(), &ClinicalOrderComposer::medicationPicked);

    // One character (or spaces around one) asks nothing.
    QTest::keyClicks(composer->searchField(), u" a "_s);
    // Gives a search the chance to start; without it the empty request list would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_FALSE(composer->optionsShown());
    composer->searchField()->clear();

    typeSearch(u"amox"_s);
    ASSERT_TRUE(composer->optionsShown());
    QListWidget* list = composer->optionList();
    ASSERT_EQ(list->count(), 2);  // Paracetamol does not match what was typed
    // The promoted row is second in the reply but first in the list. It is also out of stock, and
    // that does not push it down.
    QWidget* promoted = list->itemWidget(list->item(0));
    EXPECT_EQ(promoted->objectName(), u"promotedOptionTile"_s);
    EXPECT_EQ(promoted->findChild<QLabel*>(u"optionPromotion"_s)->text(),
              arabic ? u"⭐ متاح بالطلب"_s : u"⭐ On-Demand"_s);
    EXPECT_EQ(promoted->findChild<ElidedLabel*>(u"optionDetail"_s)->text(), u"Tablet Antibiotic"_s);
    QWidget* plain = list->itemWidget(list->item(1));
    EXPECT_EQ(plain->findChild<ElidedLabel*>(u"optionName"_s)->text(),
              arabic ? u"أموكسيل"_s : u"Amoxil"_s);
    EXPECT_EQ(plain->findChild<QLabel*>(u"optionPrice"_s)->text(), u"1200 YER"_s);
    EXPECT_EQ(plain->findChild<ElidedLabel*>(u"optionDetail"_s)->text(), u"Amoxicillin • 500 mg"_s);
    // A plain tile has no promotion label at all, rather than an empty one.
    EXPECT_EQ(plain->findChild<QLabel*>(u"optionPromotion"_s), nullptr);

    // The click goes to the viewport, which is where an item view takes mouse events, and
    // visualItemRect() is in the viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(composer->optionsShown());
    EXPECT_EQ(composer->searchField()->text(), arabic ? u"أموكسيل"_s : u"Amoxil"_s);
    // The row's id was the text "15"; the state holds the number.
    EXPECT_EQ(composer->state().selectedItemId, 15);
    EXPECT_EQ(lineText(u"composerDose"_s), u"500 mg"_s);
    EXPECT_EQ(part<QPlainTextEdit>(u"composerNotes"_s)->toPlainText(),
              arabic ? u"مع الماء"_s : u"With water"_s);
    EXPECT_TRUE(shown(u"composerSelection"_s));
    EXPECT_EQ(part<ElidedLabel>(u"composerSelectionText"_s)->text(),
              (arabic ? u"أموكسيل"_s : u"Amoxil"_s) + u" Capsule 500 mg"_s);
    // Exactly one signal for one pick, so the pharmacies are not looked up twice.
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.first().first().toLongLong(), 15);

    // Editing the text keeps the pick; the keyboard picks too.
    composer->searchField()->selectAll();
    typeSearch(u"amox"_s);
    // Typing alone does not undo a choice: 15 stands until another option is picked.
    EXPECT_EQ(composer->state().selectedItemId, 15);
    ASSERT_TRUE(composer->optionsShown());
    // Keys go to the search field, not the list, so the doctor can choose without leaving it. Down
    // then Return takes the first option, the promoted 16.
    QTest::keyClick(composer->searchField(), Qt::Key_Down);
    QTest::keyClick(composer->searchField(), Qt::Key_Return);
    EXPECT_EQ(composer->state().selectedItemId, 16);
    EXPECT_EQ(composer->searchField()->text(), u"⭐ Amoxiclav"_s);
    // Closes this round's sheet, so that the next language starts with a new form.
    click(u"composerClose"_s);
    flushDeletes();
  }
}

TEST_F(OrderComposerTest, ALateAnswerToAnOlderTextIsDropped) {
  auto gate = std::make_shared<test::Gate>();
  // Closed before anything is typed, so the search for "pa" is certain to hang.
  gate->close();
  open(u"lab"_s, false, [gate](QString, QString query) { return heldSearch(gate, query); });
  QTest::keyClicks(composer->searchField(), u"pa"_s);  // held
  typeSearch(u"n"_s);                                  // "pan" answers at once
  // The answer to "pan" is in place while the one for "pa" is still pending, so the answers arrive
  // in the opposite order to the questions.
  ASSERT_EQ(composer->catalogOptions().size(), 1u);
  EXPECT_EQ(composer->catalogOptions().front()["name"], "Result of pan");
  // Created after the "pan" answer, so it records late updates only.
  QSignalSpy updated(composer.data(), &ClinicalOrderComposer::optionsUpdated);
  gate->open();
  // The condition is never true, so this is simply 100 ms of running events in which the released
  // answer could arrive. Its result is not used.
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_TRUE(updated.isEmpty());
  // A dropped answer neither signals nor changes the rows; checking both covers a silent overwrite
  // as well.
  EXPECT_EQ(composer->catalogOptions().front()["name"], "Result of pan");
}

TEST_F(OrderComposerTest, TheOrdersTabsAddOpensItAtMostAlmostTheWindowHigh) {
  ScreenRegistry screens;
  HomeFigureRegistry figures;
  // The dialog registry is shared by the whole process, so it is emptied before registering and
  // again afterwards, to leave nothing for later tests.
  featureDialogRegistry().clear();
  registerClinical({screens, featureDialogRegistry(), figures});
  presentFeatureSheet(
      window.get(), u"ClinicalOrderComposer"_s,
      DialogArguments{{{u"visitId"_s, 7}, {u"arabic"_s, false}, {u"kind"_s, u"lab"_s}}});
  QCoreApplication::processEvents();
  // This composer was created through the registry and not by open(), so the fixture's own pointer
  // does not know it and it is looked up in the window.
  auto* opened = window->findChild<ClinicalOrderComposer*>();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->findChild<ElidedLabel*>(u"composerTitle"_s)->text(),
            u"Laboratory Diagnostic Order"_s);
  // The visitId argument arrives in the form as its appointment id.
  EXPECT_EQ(opened->state().appointmentId, 7);
  featureDialogRegistry().clear();

  // A prescription is taller than the window: the sheet stops at 92 %.
  open(u"prescription"_s, false);
  // With the window at its 820 pixels the limit is 754, from 754.4 cut to a whole number. The
  // second check rules out a sheet that meets the limit by being far too small.
  EXPECT_LE(sheet->targetHeight(), static_cast<int>(window->height() * 0.92));
  EXPECT_GT(sheet->targetHeight(), window->height() / 2);
}

// --- screenshots ----------------------------------------------------------------

class OrderComposerScreenshotTest : public OrderComposerTest {
 protected:
  void SetUp() override {
    OrderComposerTest::SetUp();
    // Fixes the brightness, so that the pictures do not depend on what an earlier test or the
    // system chose.
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // Style sheet, palette and font belong to the whole application, so they are put back here;
  // otherwise later tests in the same process would measure and draw with this theme.
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    OrderComposerTest::TearDown();
  }
  // Read while the fixture is constructed, before SetUp applies the theme, so these are the values
  // to return to.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(OrderComposerScreenshotTest, EachKindInBothLanguages) {
  // Three rows with "blood" in their English names, so one search lists a promoted, a plain and an
  // out-of-stock tile in the same picture.
  server.on("GET", u"/api/catalog/labs/"_s,
            Reply::success(ServerJson::array({
                {{"id", 11},
                 {"name", "Complete blood count"},
                 {"name_ar", "صورة دم كاملة"},
                 {"category", "Hematology"},
                 {"price", 2500},
                 {"is_promoted", true},
                 {"promotion_score", 4}},
                {{"id", 12},
                 {"name", "Blood culture"},
                 {"name_ar", "مزرعة دم"},
                 {"category", "Microbiology"},
                 {"price", 6000}},
                {{"id", 13},
                 {"name", "Blood sugar"},
                 {"name_ar", "سكر الدم"},
                 {"stock_status", "out_of_stock"},
                 {"promotion_score", "2"},
                 {"price", 1000}},
            })));
  for (const char* language : {"ar", "en"}) {
    // Sets the application's language as well, since the composer takes its own from the flag
    // passed to open(); the two must agree for a consistent picture.
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar";
    for (const char* kind : {"prescription", "lab", "radiology", "procedure", "device"}) {
      open(QString::fromLatin1(kind), arabic);
      if (QLatin1String(kind) == "prescription") {
        // Picked without a search, so the picture shows the selection and a filled dose.
        composer->applyCatalogPick(parseJson(
            R"({"id": 31, "name": "Paracetamol 500 mg", "name_ar": "باراسيتامول 500 ملغ",
                "form": "Tablet", "strength": "500 mg"})"));
      }
      if (QLatin1String(kind) == "radiology") click(u"composerStat"_s);
      QCoreApplication::processEvents();
      // Five kinds in two languages give ten form pictures, with kind and language in the name so
      // that none overwrites another. The test checks that the file was written, not how it looks.
      const QString path = test::saveScreenshot(
          *window, u"clinical"_s,
          u"order_composer_%1_%2"_s.arg(QString::fromLatin1(kind), QString::fromLatin1(language)));
      EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
      // The laboratory sheet is pictured twice: once as opened, and once with its option list
      // showing.
      if (QLatin1String(kind) == "lab") {
        typeSearch(u"blood"_s);
        EXPECT_TRUE(composer->optionsShown());
        const QString listPath =
            test::saveScreenshot(*window, u"clinical"_s,
                                 u"order_composer_options_%1"_s.arg(QString::fromLatin1(language)));
        EXPECT_TRUE(QFile::exists(listPath)) << listPath.toStdString();
      }
      // The sheet must be gone before the next one opens, or the next picture would hold both.
      BottomSheet::dismissOf(composer);
      flushDeletes();
    }
  }
}

}  // namespace
}  // namespace hc
