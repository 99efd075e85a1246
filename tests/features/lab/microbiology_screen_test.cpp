// Microbiology cultures and the WHONET screen against the loopback server:
// the S/I/R badges, the MIC texts, the culture cards and their failures, and
// the export's request, report and guard.

#include "features/lab/ui/microbiology_screen.h"
#include "features/lab/data/lis_services_repository.h"
#include "features/lab/data/microbiology_repository.h"
#include "features/lab/ui/whonet_incubation_screen.h"

#include "lab_test_fixture.h"
#include "support/await.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Each reading runs through both SirBadge functions, so text and colour are checked as a pair.
// Small and capital letters and whole words lead to the same badge. An absent and an empty reading
// both give "--", while a text with no known meaning, such as "Pending", is shown unchanged in
// grey.
TEST(SirBadgeTexts, ReadingsAndColours) {
  const QColor red(0xD6, 0x3B, 0x3B), orange(0xF4, 0x92, 0x0A), green(0x16, 0xC6, 0x0C),
      grey(0x80, 0x86, 0x8F);
  struct Case {
    std::optional<QString> sir;
    const char* text;
    QColor colour;
  };
  const Case cases[] = {
      {u"r"_s, "RESISTANT (R)", red},   {u"Resistant"_s, "RESISTANT (R)", red},
      {u"R"_s, "RESISTANT (R)", red},   {u"i"_s, "INTERMEDIATE (I)", orange},
      {u"S"_s, "SENSITIVE (S)", green}, {u"susceptible"_s, "SENSITIVE (S)", green},
      {std::nullopt, "--", grey},       {u""_s, "--", grey},
      {u"Pending"_s, "Pending", grey},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SirBadge::textFor(c.sir), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(SirBadge::colourFor(c.sir), c.colour) << c.text;
  }
  // A plain number gets at least one decimal, so "16" turns into "16.0" and "0.25" stays as it is.
  // A text with a comparison sign is passed through untouched.
  EXPECT_EQ(micText(u"0.25"_s), u"0.25"_s);
  EXPECT_EQ(micText(u"16"_s), u"16.0"_s);
  EXPECT_EQ(micText(u"<=0.25"_s), u"<=0.25"_s);
  EXPECT_EQ(micText(std::nullopt), u"--"_s);
}

class MicrobiologyTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
  }

  // Replies must be registered on the server before this call, because it returns only after the
  // first load has ended. The wait uses EXPECT since gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  MicrobiologyScreen* openScreen() {
    auto* screen =
        new MicrobiologyScreen(serviceLocator().get<MicrobiologyRepository>(), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }

  QStringList shown(QWidget* root, const QString& name) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>(name)) {
      // isVisibleTo() leaves out labels hidden inside the root, so a hidden card or placeholder
      // does not count as shown.
      if (label->isVisibleTo(root)) texts << label->text();
    }
    return texts;
  }
};

TEST_F(MicrobiologyTest, CardsShowOrganismSourceAndMatrix) {
  // The three cultures cover a full record, an empty organism text and a record with no organism
  // at all.
  server.on("GET", u"/api/lis/microbiology/"_s,
            Reply::json(200, ServerJson::array(
                                 {{{"id", 1},
                                   {"organism_identified", "E. coli"},
                                   {"source", "Blood"},
                                   {"specimen_barcode", "ACC-1"},
                                   {"ast_results",
                                    {{{"antibiotic_name", "Ampicillin"},
                                      {"mic_value", 16},
                                      {"sir_interpretation", "r"}},
                                     {{"antibiotic_name", "Meropenem"}, {"mic_value", "<=0.25"}}}}},
                                  {{"id", 2}, {"organism_identified", ""}},
                                  {{"id", 3}, {"ast_results", ServerJson::array()}}})));
  MicrobiologyScreen* screen = openScreen();
  EXPECT_EQ(shown(screen, u"cultureOrganism"_s),
            (QStringList{u"E. coli"_s, u"No Growth / Pending"_s, u"No Growth / Pending"_s}));
  EXPECT_EQ(shown(screen, u"cultureSource"_s)[0], u"Source: Blood • Barcode: ACC-1"_s);
  // The MIC comes once as a JSON number and once as a text, and both must reach the label.
  EXPECT_EQ(shown(screen, u"astMic"_s), (QStringList{u"MIC: 16.0"_s, u"MIC: <=0.25"_s}));
  // Meropenem has no sir_interpretation, so its badge is "--" and not a guessed verdict.
  EXPECT_EQ(shown(screen, u"sirBadge"_s), (QStringList{u"RESISTANT (R)"_s, u"--"_s}));
  // Culture 2 has no ast_results and culture 3 has an empty list; both count as pending, which
  // makes two.
  EXPECT_EQ(shown(screen, u"astPending"_s).size(), 2);
}

TEST_F(MicrobiologyTest, ABadMatrixOrFailureShowsTheErrorUntilARefreshSucceeds) {
  // The one-time reply is used up by the load on opening, and the standing reply below answers the
  // refresh. The first is a bare list and the second a "results" object, so both shapes are read.
  server.once("GET", u"/api/lis/microbiology/"_s,
              Reply::json(200, ServerJson::array({{{"id", 1}, {"ast_results", "pending"}}})));
  server.on("GET", u"/api/lis/microbiology/"_s,
            Reply::json(200, {{"results", ServerJson::array()}}));
  MicrobiologyScreen* screen = openScreen();
  auto* message = screen->findChild<QLabel*>(u"culturesMessage"_s);
  // A text where the matrix list belongs fails the load, although the status is 200.
  EXPECT_TRUE(message->text().startsWith(u"Error: "_s));
  test::await(screen->loadCultures());
  // The pointer found before the refresh is read again, so the screen has to reuse this label and
  // not build a new one.
  EXPECT_EQ(message->text(), u"No microbiology cultures found."_s);
}

TEST_F(MicrobiologyTest, TheExportSendsTheFixedRangeAndReportsTheCount) {
  // The delay keeps the first export running while the second click arrives. Its reply has no
  // exported_records, which is reported as 0.
  server.once("POST", u"/api/lis/microbiology/whonet/export/"_s,
              Reply::json(200, {{"batch_id", "B1"}}).after(200ms));
  // A fractional count is cut, not rounded: 12.9 is reported as 12.
  server.on("POST", u"/api/lis/microbiology/whonet/export/"_s,
            Reply::json(200, {{"exported_records", 12.9}}));
  auto* screen =
      new WhonetIncubationScreen(serviceLocator().get<LisServicesRepository>(), nullptr, &window);
  screen->setGeometry(window.rect());
  screen->show();
  auto* button = screen->findChild<QPushButton*>(u"whonetExportButton"_s);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(button->isEnabled());
  // This click falls on a disabled button and must send nothing; the two posts counted below come
  // from the first click and the direct call.
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isExporting(); }));
  test::await(screen->generateWhonetExport());
  EXPECT_EQ(
      messages->texts(),
      (QStringList{
          u"✅ WHONET AMR Export Complete: 0 records synthesized for WHO BacLink surveillance!"_s,
          u"✅ WHONET AMR Export Complete: 12 records synthesized for WHO BacLink surveillance!"_s}));
  // The "this->" is needed because the new local variable already hides the inherited method of
  // the same name in its own initializer.
  const auto posted = this->posted(u"/api/lis/microbiology/whonet/export/"_s);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0], (ServerJson{{"start_date", "2025-01-01"}, {"end_date", "2026-12-31"}}));
  EXPECT_EQ(screen->findChildren<QWidget*>(u"incubationTimerCard"_s).size(), 3);
}

TEST_F(MicrobiologyTest, AFailedExportSaysSoAndFreesTheButton) {
  // A missing count is taken as 0, but a count that is present and not a number is an error.
  server.on("POST", u"/api/lis/microbiology/whonet/export/"_s,
            Reply::json(200, {{"exported_records", "many"}}));
  auto* screen =
      new WhonetIncubationScreen(serviceLocator().get<LisServicesRepository>(), nullptr, &window);
  test::await(screen->generateWhonetExport());
  ASSERT_EQ(messages->texts().size(), 1);
  EXPECT_TRUE(messages->texts()[0].startsWith(u"Error: "_s));
  // The button has to come back after a failure, or the export could not be tried again.
  EXPECT_TRUE(screen->findChild<QPushButton*>(u"whonetExportButton"_s)->isEnabled());
}

}  // namespace
}  // namespace hc
