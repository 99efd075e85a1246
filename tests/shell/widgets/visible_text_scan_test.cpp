// The scanner that the areas' Arabic screen tests run: which texts it reads
// and which it reports.

#include "support/visible_text_scan.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(VisibleTextScan, ReportsWhatDoesNotBelongOnAnArabicScreen) {
  // The list holds what came from the data. Huda Saleh passes as a listed name, while Mona Hassan,
  // written in the same way but not listed, is reported as Latin.
  const test::TextScanOptions data{.data = {u"Huda Saleh"_s, u"Amoxicillin 500mg"_s}};
  const struct {
    QString text;
    std::vector<QString> faults;
  } cases[] = {
      {u"مجدول"_s, {}},
      {u"Scheduled"_s, {u"latin"_s}},
      {u"Due: 5000.0 YER"_s, {u"latin"_s}},
      {u"AVAILABLE"_s, {u"latin"_s}},
      {u"ASA IV"_s, {}},                // a clinical abbreviation
      {u"SpO2 98%"_s, {}},              // a word with a digit
      {u"120/80 mmHg • 72 bpm"_s, {}},  // units
      {u"Huda Saleh"_s, {}},            // the data as it came
      {u"Amoxicillin 500mg"_s, {}},
      {u"من: د. Huda Saleh"_s, {}},        // Latin inside an Arabic line
      {u"31 سنة / Male"_s, {u"latin"_s}},  // ... but not the system's own words
      {u"الحالة: IN_USE"_s, {u"raw key"_s}},
      {u"consultation_fee"_s, {u"raw key"_s, u"latin"_s}},
      {u"CODE_BLUE"_s, {u"raw key"_s}},
      {u"موعد 2026-12-17T08:00:00"_s, {u"iso time"_s}},
      {u"موعد \u20662026-12-17 08:00\u2069"_s, {}},
      {u"OT-1 General"_s, {u"latin"_s}},
      {u"\u2068Mona Hassan\u2069"_s, {u"latin"_s}},  // not in the data
  };
  for (const auto& c : cases) {
    // The lists are compared with their order: consultation_fee has to give the raw key before the
    // Latin.
    EXPECT_EQ(test::textFaults(c.text, data), c.faults) << c.text.toStdString();
  }
}

TEST(VisibleTextScan, ReportsWhatDoesNotBelongOnAnEnglishScreen) {
  // Here Arabic is the fault. The listed name passes, also between direction marks, but the word
  // beside it in the fourth row is not listed, so that row is reported.
  const test::TextScanOptions data{.data = {u"أحمد صالح"_s}};
  const struct {
    QString text;
    std::vector<QString> faults;
  } cases[] = {
      {u"Allergies: Penicillin"_s, {}},
      {u"حساسية"_s, {u"arabic"_s}},
      {u"Patient: \u2068أحمد صالح\u2069"_s, {}},  // a name of the data
      {u"أحمد صالح / ذكر"_s, {u"arabic"_s}},
      {u"Status: IN_USE"_s, {u"raw key"_s}},
      {u"Due 2026-12-17T08:00:00"_s, {u"iso time"_s}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::englishTextFaults(c.text, data), c.faults) << c.text.toStdString();
  }
}

TEST(VisibleTextScan, ReadsTheVisibleWidgetsOnly) {
  QWidget screen;
  auto* layout = new QVBoxLayout(&screen);
  // The tags are not part of what is read: the list below expects Pending without them.
  layout->addWidget(new QLabel(u"<b>Pending</b> طلب"_s));
  auto* hidden = new QLabel(u"Hidden English"_s);
  layout->addWidget(hidden);
  // The screen is never shown, so isVisible() is false for every widget on it. What sets this
  // label apart is the explicit hide().
  hidden->hide();
  // The ampersand marks the shortcut key, and the expected text is Save without it.
  auto* button = new QPushButton(u"&Save"_s);
  layout->addWidget(button);
  auto* combo = new QComboBox;
  combo->addItems({u"ذكر"_s, u"FEMALE"_s});
  layout->addWidget(combo);
  auto* field = new QLineEdit;
  field->setPlaceholderText(u"Search..."_s);
  layout->addWidget(field);
  auto* model = new QStandardItemModel(1, 1, &screen);
  model->setHorizontalHeaderLabels({u"Status"_s});
  model->setItem(0, 0, new QStandardItem(u"in_progress"_s));
  auto* table = new QTableView;
  table->setModel(model);
  // The row header would show the row number 1; hidden, it adds no text.
  table->verticalHeader()->hide();
  layout->addWidget(table);

  QStringList texts;
  for (const test::VisibleText& shown : test::visibleTexts(screen)) texts << shown.text;
  // The texts come widget by widget in layout order. The combo box gives both its items, not just
  // the current one, and the table gives its cell before its column title.
  EXPECT_EQ(texts, (QStringList{u"Pending طلب"_s, u"Save"_s, u"ذكر"_s, u"FEMALE"_s, u"Search..."_s,
                                u"in_progress"_s, u"Status"_s}));

  QStringList reported;
  for (const test::TextFinding& finding : test::scanArabicScreen(screen)) reported << finding.text;
  // One finding stands for one fault, so in_progress comes twice, as a raw key and as Latin. The
  // item ذكر is missing since it is plain Arabic.
  EXPECT_EQ(reported, (QStringList{u"Pending طلب"_s, u"Save"_s, u"FEMALE"_s, u"Search..."_s,
                                   u"in_progress"_s, u"in_progress"_s, u"Status"_s}));
}

}  // namespace
}  // namespace hc
