// The cascading place picker, driven as a user drives it, over a geography
// notifier fed by a loopback server; and its screenshots in both languages.

#include "shell/widgets/ui/location_hierarchy_picker.h"

#include "core/geography/geography_notifier.h"
#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/test_output.h"
#include "widget_test_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Without childKey the node carries no child list at all, while a childKey with the default
// children gives an empty array: Ma'ain has "subregions": [] and Bab al-Yemen has no such key.
Json place(int id, const char* en, const char* ar, const char* childKey = nullptr,
           Json children = Json::array()) {
  Json p{{"id", id}, {"name_en", en}, {"name_ar", ar}};
  if (childKey) p[childKey] = std::move(children);
  return p;
}

// Yemen: Sana'a (Old City with two sectors, Ma'ain without), Aden (Crater);
// Oman: Muscat (no regions).
Json sampleTree() {
  // The ids grow by one digit per level (1, 10, 100, 1000), so an id in an expectation shows which
  // level it belongs to.
  return Json::array(
      {place(1, "Yemen", "اليمن", "governorates",
             {place(10, "Sana'a", "صنعاء", "regions",
                    {place(100, "Old City", "المدينة القديمة", "subregions",
                           {place(1000, "Bab al-Yemen", "باب اليمن"),
                            place(1001, "Suq al-Milh", "سوق الملح")}),
                     place(101, "Ma'ain", "معين", "subregions")}),
              place(11, "Aden", "عدن", "regions", {place(110, "Crater", "كريتر", "subregions")})}),
       place(2, "Oman", "عُمان", "governorates", {place(20, "Muscat", "مسقط", "regions")})});
}

// One signal of the picker as a test received it: the level that changed and its new id, with
// nullopt for a level that was cleared.
struct Report {
  const char* level;
  std::optional<qint64> id;
  bool operator==(const Report& o) const {
    // Compares the text of the levels, since == on two const char* would compare addresses and
    // equal literals need not share one.
    return std::string_view(level) == o.level && id == o.id;
  }
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints
// governorate(10) or region(none) instead of raw bytes.
void PrintTo(const Report& r, std::ostream* os) {
  *os << r.level << "(" << (r.id ? std::to_string(*r.id) : "none") << ")";
}

QStringList itemsOf(const QComboBox* field) {
  QStringList out;
  for (int i = 0; i < field->count(); ++i) out << field->itemText(i);
  return out;
}

// A server client over a loopback server answering the geography endpoint.
struct GeographyServer {
  // Static because it runs in the initializer of client, while the enclosing object is still being
  // built. It needs only a server that already has its address.
  static ApiClientConfig config(const test::LoopbackServer& server) {
    ApiClientConfig c;
    c.serverAddress = server.baseUrl();
    c.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    c.appVersion = [] { return u"1.0.0+1"_s; };
    c.clockOffset = [] { return qint64(0); };
    return c;
  }
  // The order matters: client is initialized from server, session and clock, so they must be
  // declared before it, and they are then destroyed after it.
  test::LoopbackServer server;
  SessionManager session{std::make_shared<test::FakeSecureStorage>()};
  test::FakeClock clock;
  ApiClient client{config(server), session, clock};
};

// Feeds a real notifier from the loopback server, shows one picker in a window and collects its
// signals in reports, so tests can check both what the fields show and what was emitted.
class LocationPickerTest : public test::WidgetTest, public test::CacheBoxFixture {
 protected:
  // The expectations name entries in English, so the language is fixed here before a test builds a
  // picker.
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
  }

  // Loads the tree the server answers now.
  void load(const Json& tree) {
    // Waits for the sync to finish, so the notifier has dealt with the reply on return. Calling it
    // again with another tree acts as a refresh under a picker that is already shown.
    server.on("GET", "/api/catalog/geography/", Reply::success(tree));
    test::await(notifier.syncGeographyTree(openCacheBox(kGeographyCacheBox)));
  }

  // Connects after the picker is constructed, so reports can hold only what is emitted later. The
  // preselected country still arrives, because the picker reports it from the event loop.
  LocationHierarchyPicker* makePicker() {
    auto* picker = new LocationHierarchyPicker(&window, &notifier);
    window.layout()->addWidget(picker);
    // Makes one slot per level. They all append to the same vector, so a comparison with reports
    // also checks the order of signals across levels.
    auto record = [this](const char* level) {
      return [this, level](std::optional<qint64> id) { reports.push_back({level, id}); };
    };
    QObject::connect(picker, &LocationHierarchyPicker::countryChanged, record("country"));
    QObject::connect(picker, &LocationHierarchyPicker::governorateChanged, record("governorate"));
    QObject::connect(picker, &LocationHierarchyPicker::regionChanged, record("region"));
    QObject::connect(picker, &LocationHierarchyPicker::subRegionChanged, record("subRegion"));
    // isVisible() is false for a child of a hidden window, so the visibility checks need the
    // window shown first.
    window.show();
    return picker;
  }

  // Looks the field up by object name and gives nullptr when no combo box has that name.
  QComboBox* field(const char* name) { return window.findChild<QComboBox*>(QLatin1String(name)); }

  // Picks the entry with `text` as the user does.
  void pick(const char* fieldName, const QString& text) {
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the
    // user, so the signal is emitted by hand after the index is set.
    QComboBox* f = field(fieldName);
    const int index = f->findText(text);
    // A fatal assertion in a helper leaves only the helper: the test that called pick() goes on
    // with the old selection.
    ASSERT_GE(index, 0) << fieldName << " has no " << text.toStdString();
    f->setCurrentIndex(index);
    Q_EMIT f->activated(index);
  }

  // Members are destroyed in reverse order: window goes before notifier and takes the picker with
  // it, and notifier goes before the client it uses.
  GeographyServer geo;
  test::LoopbackServer& server = geo.server;
  GeographyNotifier notifier{geo.client, [this](const QString& n) { return openCacheBox(n); }};
  QWidget window;
  QVBoxLayout* layout = new QVBoxLayout(&window);
  std::vector<Report> reports;
};

// The dropped connection leaves the notifier without a tree. The three upper fields then stay in
// place, disabled and holding the single entry "--", while the progress bar is hidden again, and
// no country is selected or reported.
TEST_F(LocationPickerTest, FirstRunOfflineShowsThreeDisabledEmptyFields) {
  server.on("GET", "/api/catalog/geography/", Reply::drop());
  auto* picker = makePicker();
  test::await(notifier.loadGeographyTree());
  QApplication::processEvents();
  for (const char* name : {"countryField", "governorateField", "regionField"}) {
    EXPECT_TRUE(field(name)->isVisible()) << name;
    EXPECT_FALSE(field(name)->isEnabled()) << name;
    EXPECT_EQ(itemsOf(field(name)), QStringList{u"--"_s}) << name;
  }
  EXPECT_FALSE(field("subRegionField")->isVisible());
  EXPECT_FALSE(window.findChild<QProgressBar*>(u"geographyProgress"_s)->isVisible());
  EXPECT_EQ(picker->selectedCountry(), std::nullopt);
  EXPECT_TRUE(reports.empty());
}

TEST_F(LocationPickerTest, ShowsOnlyProgressWhileTheFirstTreeLoads) {
  // The delay of 200 ms keeps the request open long enough to look at the picker between its start
  // and its end.
  server.on("GET", "/api/catalog/geography/",
            Reply::success(sampleTree()).after(std::chrono::milliseconds(200)));
  makePicker();
  // Started but not awaited here, so the checks below see the loading state; the same task is
  // awaited further down.
  auto loading = notifier.loadGeographyTree();
  QApplication::processEvents();
  EXPECT_TRUE(notifier.state().isLoading);
  EXPECT_TRUE(window.findChild<QProgressBar*>(u"geographyProgress"_s)->isVisible());
  EXPECT_FALSE(field("countryField")->isVisible());
  test::await(std::move(loading));
  EXPECT_FALSE(window.findChild<QProgressBar*>(u"geographyProgress"_s)->isVisible());
  EXPECT_TRUE(field("countryField")->isVisible());
}

// The selection and its report come at different times: selectedCountry() is 1 as soon as the
// picker exists, but countryChanged waits for the event loop, which gives the owner time to
// connect.
TEST_F(LocationPickerTest, PreselectsAndReportsTheFirstCountryOnce) {
  load(sampleTree());
  auto* picker = makePicker();
  EXPECT_EQ(picker->selectedCountry(), 1);
  EXPECT_EQ(field("countryField")->currentText(), u"Yemen");
  EXPECT_TRUE(reports.empty());  // reported after the current event
  QApplication::processEvents();
  EXPECT_EQ(reports, (std::vector<Report>{{"country", 1}}));
  EXPECT_EQ(itemsOf(field("governorateField")), (QStringList{u"Sana'a"_s, u"Aden"_s}));
  // Only the country is preselected. The governorates of Yemen are listed, but none is chosen, so
  // the region field stays disabled.
  EXPECT_EQ(field("governorateField")->currentIndex(), -1);
  EXPECT_FALSE(field("regionField")->isEnabled());
  // A second load of the same tree must not repeat the report, or the owner would take a refresh
  // for a new choice.
  load(sampleTree());
  QApplication::processEvents();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LocationPickerTest, EachLevelClearsAndReportsTheLevelsBelow) {
  load(sampleTree());
  auto* picker = makePicker();
  QApplication::processEvents();
  // Drops the report of the preselected country, so that what follows comes from the picks alone.
  reports.clear();

  pick("governorateField", u"Sana'a"_s);
  // The chosen level comes first and the levels below follow from the top down. Region and
  // sub-region are reported as none although neither had been chosen yet.
  EXPECT_EQ(reports, (std::vector<Report>{{"governorate", 10}, {"region", {}}, {"subRegion", {}}}));
  EXPECT_EQ(itemsOf(field("regionField")), (QStringList{u"Old City"_s, u"Ma'ain"_s}));
  // The sub-region field depends on the chosen region, so it stays hidden until a region with
  // sub-regions is picked.
  EXPECT_FALSE(field("subRegionField")->isVisible());

  reports.clear();
  pick("regionField", u"Old City"_s);
  EXPECT_EQ(reports, (std::vector<Report>{{"region", 100}, {"subRegion", {}}}));
  EXPECT_TRUE(field("subRegionField")->isVisible());
  EXPECT_EQ(itemsOf(field("subRegionField")), (QStringList{u"Bab al-Yemen"_s, u"Suq al-Milh"_s}));

  reports.clear();
  pick("subRegionField", u"Suq al-Milh"_s);
  EXPECT_EQ(reports, (std::vector<Report>{{"subRegion", 1001}}));
  EXPECT_EQ(picker->selectedSubRegion(), 1001);

  // A region without sub-regions hides the field again.
  reports.clear();
  pick("regionField", u"Ma'ain"_s);
  EXPECT_FALSE(field("subRegionField")->isVisible());
  EXPECT_EQ(picker->selectedSubRegion(), std::nullopt);

  // Another country clears everything below, reporting none even for levels already empty.
  pick("countryField", u"Oman"_s);
  // Oman has already emptied the lower levels, so the four reports checked next all come from the
  // return to Yemen.
  reports.clear();
  pick("countryField", u"Yemen"_s);
  EXPECT_EQ(reports, (std::vector<Report>{
                         {"country", 1}, {"governorate", {}}, {"region", {}}, {"subRegion", {}}}));
  EXPECT_EQ(field("governorateField")->currentIndex(), -1);
  EXPECT_EQ(itemsOf(field("regionField")), QStringList{u"--"_s});
  EXPECT_FALSE(field("regionField")->isEnabled());
}

// A refresh is not a choice by the user: the picker updates its entries but leaves the stored ids
// alone and emits nothing.
TEST_F(LocationPickerTest, RefreshedTreeWithoutTheChosenIdShowsNoSelectionAndReportsNothing) {
  load(sampleTree());
  auto* picker = makePicker();
  QApplication::processEvents();
  pick("governorateField", u"Aden"_s);
  reports.clear();

  Json refreshed = sampleTree();
  // Index 0 is Yemen and index 1 of its governorates is Aden, the one picked above.
  refreshed[0]["governorates"].erase(1);  // Aden is gone
  load(refreshed);
  QApplication::processEvents();
  // The id and the field part ways here: 11 is still stored, but no entry matches it, so the field
  // shows no selection and the regions fall back to "--".
  EXPECT_EQ(picker->selectedGovernorate(), 11);  // the stored id stays
  EXPECT_EQ(field("governorateField")->currentIndex(), -1);
  EXPECT_EQ(itemsOf(field("regionField")), QStringList{u"--"_s});
  EXPECT_TRUE(reports.empty());
}

TEST_F(LocationPickerTest, FollowsTheLanguage) {
  load(sampleTree());
  makePicker();
  pick("governorateField", u"Sana'a"_s);
  pick("regionField", u"Old City"_s);
  // Finds a label through its buddy, the field it is tied to, so the check also proves that link.
  // A field without a label gives an empty string, which fails the comparison.
  auto labelOf = [this](const char* fieldName) {
    for (auto* label : window.findChildren<QLabel*>()) {
      if (label->buddy() == field(fieldName)) return label->text();
    }
    return QString();
  };
  EXPECT_EQ(labelOf("countryField"), u"Country");
  EXPECT_EQ(labelOf("governorateField"), u"Governorate / State");
  EXPECT_EQ(labelOf("regionField"), u"Region / District");
  EXPECT_EQ(labelOf("subRegionField"), u"Sub-Region / Sector");
  setLanguage("ar");
  EXPECT_EQ(labelOf("countryField"), u"الدولة");
  EXPECT_EQ(labelOf("governorateField"), u"المحافظة");
  EXPECT_EQ(labelOf("regionField"), u"المديرية / المنطقة");
  EXPECT_EQ(labelOf("subRegionField"), u"الحي / القطاع");
  // The entries change language while the selection stays: the same country and region are now
  // shown under their Arabic names.
  EXPECT_EQ(field("countryField")->currentText(), u"اليمن");
  EXPECT_EQ(field("regionField")->currentText(), u"المدينة القديمة");
}

TEST_F(LocationPickerTest, ScreenshotsInBothLanguages) {
  // The theme is applied to the whole application, so the palette and font are kept here and put
  // back at the end for the tests that run after this one.
  const QPalette savedPalette = QApplication::palette();
  const QFont savedFont = QApplication::font();
  AppTheme::instance().setBrightness(Brightness::light);
  applyThemeToApplication(currentTheme());
  load(sampleTree());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool ar = isArabicUi();
    QWidget page;
    page.resize(560, 300);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(20, 20, 20, 20);
    auto* heading =
        new QLabel(ar ? u"تعيين النطاق الجغرافي"_s : u"Assign Geographic Territory"_s, &page);
    applyTextStyle(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto* picker = new LocationHierarchyPicker(&page, &notifier);
    column->addWidget(picker);
    column->addStretch();
    page.show();
    // Lets the deferred report of the preselected country run before the lower levels are chosen.
    QApplication::processEvents();
    // Chosen from the top down, as each id lies under the one before: Sana'a, Old City, Bab
    // al-Yemen. Old City has sub-regions, so the picture shows all four fields.
    picker->chooseGovernorate(10);
    picker->chooseRegion(100);
    picker->chooseSubRegion(1000);
    QApplication::processEvents();
    const QString path = test::saveScreenshot(
        page, u"widgets"_s, u"location_hierarchy_picker_%1"_s.arg(QLatin1String(language)));
    // Checks that a picture was written for the language, not what it looks like.
    EXPECT_TRUE(QFile::exists(path));
  }
  qApp->setStyleSheet(QString());
  QApplication::setPalette(savedPalette);
  QApplication::setFont(savedFont);
  hc::testing::resetAppTheme();
}

}  // namespace
}  // namespace hc
