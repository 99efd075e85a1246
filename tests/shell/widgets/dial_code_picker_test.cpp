/*
 * Checks the dial-code lists, their search and the sheet in which a country is picked. Three
 * variants share the same functions: the full list of 12, a short one of 10 and a registration
 * list of 20. The table tests call the filter directly; the widget tests type into the search
 * field and read the rows that remain. Choosing a row passes the country to the callback and
 * closes the sheet, while dismissing the sheet leaves the callback uncalled.
 */
#include "shell/widgets/ui/dial_code_picker.h"

#include "widget_test_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Keeps the order of the rows, so comparing the result also checks how a list is sorted, not just
// what it contains.
QStringList names(const std::vector<DialCountry>& rows) {
  QStringList out;
  for (const DialCountry& row : rows) out << row.name;
  return out;
}

TEST(DialCodesTest, SearchTable) {
  const QStringList all = names(dialCountries(DialCodeVariant::full));
  // The short list is the full one without Bahrain and Iraq, the others in the same order: 12 - 2
  // = 10.
  QStringList shortAll = all;
  shortAll.removeAll(u"Bahrain"_s);
  shortAll.removeAll(u"Iraq"_s);
  // Text is matched against names without regard to case and against codes at any position: "1"
  // finds both +971 and +1. A country left out of the short list cannot be found there, so "+973"
  // gives Bahrain in one column and nothing in the other.
  const struct {
    QString text;
    QStringList full;
    QStringList shortened;
  } cases[] = {
      {u""_s, all, shortAll},
      {u"ye"_s, {u"Yemen"_s}, {u"Yemen"_s}},
      {u"+96"_s,
       {u"Yemen"_s, u"Saudi Arabia"_s, u"Jordan"_s, u"Oman"_s, u"Kuwait"_s, u"Iraq"_s},
       {u"Yemen"_s, u"Saudi Arabia"_s, u"Jordan"_s, u"Oman"_s, u"Kuwait"_s}},
      {u"1"_s,
       {u"United Arab Emirates"_s, u"United States"_s},
       {u"United Arab Emirates"_s, u"United States"_s}},
      {u"UNITED"_s,
       {u"United Arab Emirates"_s, u"United States"_s, u"United Kingdom"_s},
       {u"United Arab Emirates"_s, u"United States"_s, u"United Kingdom"_s}},
      {u"+973"_s, {u"Bahrain"_s}, {}},
      {u"xyz"_s, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(filterDialCountries(DialCodeVariant::full, c.text)), c.full)
        << c.text.toStdString();
    EXPECT_EQ(names(filterDialCountries(DialCodeVariant::short_, c.text)), c.shortened)
        << c.text.toStdString();
  }
  EXPECT_EQ(all.size(), 12);
  EXPECT_EQ(shortAll.size(), 10);
  // The default has to equal a whole entry, flag included, since the registration test compares it
  // with the first row of its list.
  EXPECT_EQ(defaultDialCountry(), (DialCountry{u"Yemen"_s, u"+967"_s, u"🇾🇪"_s}));
  EXPECT_EQ(defaultDialCountry().toJson(),
            (Json{{"name", "Yemen"}, {"code", "+967"}, {"flag", "🇾🇪"}}));
}

TEST(DialCodesTest, RegistrationListSearchesCodesAsTypedAndNamesUntrimmed) {
  ASSERT_EQ(dialCountries(DialCodeVariant::registration).size(), 20u);
  EXPECT_EQ(dialCountries(DialCodeVariant::registration).front(), defaultDialCountry());
  // In this list the United Kingdom precedes the United States, the reverse of the full list.
  // Results follow the order of the variant searched.
  const QStringList united{u"United Arab Emirates"_s, u"United Kingdom"_s, u"United States"_s};
  // Spaces in the search text count. A single space finds the four names that contain one, and "
  // tur" finds nothing because no name has those letters after a space. "96" without a plus still
  // matches codes such as +967.
  const struct {
    QString text;
    QStringList names;
  } cases[] = {
      {u"96"_s,
       {u"Yemen"_s, u"Saudi Arabia"_s, u"Jordan"_s, u"Oman"_s, u"Kuwait"_s, u"Iraq"_s, u"Syria"_s,
        u"Lebanon"_s}},
      {u"united"_s, united},
      {u"United"_s, united},
      {u" "_s,
       {u"Saudi Arabia"_s, u"United Arab Emirates"_s, u"United Kingdom"_s, u"United States"_s}},
      {u" tur"_s, {}},
      {u"+2"_s, {u"Egypt"_s, u"Sudan"_s, u"Libya"_s, u"Algeria"_s, u"Tunisia"_s}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(filterDialCountries(DialCodeVariant::registration, c.text)), c.names)
        << c.text.toStdString();
  }
  EXPECT_EQ(DialCodePicker::sheetOptions(DialCodeVariant::registration).heightFactor, 0.8);
}

class DialCodePickerTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(600, 800);
    showActive(window);
  }
  // Reads the labels inside the row widgets, so it reports what is shown on screen and not what
  // the filter returned.
  static QStringList shownNames(DialCodePicker* picker) {
    QStringList out;
    for (int i = 0; i < picker->list()->count(); ++i) {
      QWidget* row = picker->list()->itemWidget(picker->list()->item(i));
      out << row->findChild<QLabel*>(u"countryName"_s)->text();
    }
    return out;
  }
  QWidget window;
};

TEST_F(DialCodePickerTest, TypingFiltersAndClickingARowChoosesIt) {
  // Empty until the callback runs, which separates "nothing chosen" from any real country.
  std::optional<DialCountry> chosen;
  BottomSheet* sheet = DialCodePicker::open(&window, DialCodeVariant::full,
                                            [&chosen](const DialCountry& c) { chosen = c; });
  auto* picker = qobject_cast<DialCodePicker*>(sheet->content());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(sheet->panel()->height(), 560);  // 70 % of 800
  EXPECT_EQ(picker->searchField()->placeholderText(), u"Search Country or Code..."_s);
  EXPECT_EQ(QApplication::focusWidget(), picker->searchField());
  EXPECT_EQ(picker->list()->count(), 12);

  QTest::keyClicks(picker->searchField(), u"+96"_s);
  EXPECT_EQ(picker->list()->count(), 6);
  // Typed after the earlier text, so the search is now "+964", which only Iraq has.
  QTest::keyClicks(picker->searchField(), u"4"_s);
  EXPECT_EQ(shownNames(picker), QStringList{u"Iraq"_s});
  picker->searchField()->clear();
  EXPECT_EQ(shownNames(picker), names(dialCountries(DialCodeVariant::full)));

  QTest::keyClicks(picker->searchField(), u"ye"_s);
  QListWidget* list = picker->list();
  // The click goes to the viewport because visualItemRect gives viewport coordinates. The search
  // "ye" has left Yemen as the one row, so item 0 is certain to be it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->code, u"+967"_s);
  EXPECT_FALSE(sheet->isOpen());
}

TEST_F(DialCodePickerTest, KeyboardPicksAndDismissingChoosesNothing) {
  std::optional<DialCountry> chosen;
  auto remember = [&chosen](const DialCountry& c) { chosen = c; };

  // Down moves into the list, Enter picks the row.
  BottomSheet* sheet = DialCodePicker::open(&window, DialCodeVariant::short_, remember);
  auto* picker = qobject_cast<DialCodePicker*>(sheet->content());
  EXPECT_EQ(sheet->panel()->height(), 480);  // 60 % of 800
  EXPECT_EQ(sheet->options().topCornerRadius, 24);
  QTest::keyClicks(picker->searchField(), u"+96"_s);
  EXPECT_EQ(picker->list()->count(), 5);
  // The first Down leaves the search field and lands on the first row, Yemen; the second, sent to
  // the list, moves to Saudi Arabia.
  QTest::keyClick(picker->searchField(), Qt::Key_Down);
  QTest::keyClick(picker->list(), Qt::Key_Down);
  QTest::keyClick(picker->list(), Qt::Key_Return);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->name, u"Saudi Arabia"_s);

  // Escape: nothing chosen.
  chosen.reset();
  sheet = DialCodePicker::open(&window, DialCodeVariant::full, remember);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(sheet->isOpen());
  EXPECT_FALSE(chosen.has_value());
}

}  // namespace
}  // namespace hc
