// The procedure report's A4 page, printed through a recording print service
// and read back with Poppler: the page, the fallbacks of a thin print-data
// object and the measurements table.

#include "features/clinical/ui/procedure_report_pdf.h"

#include "support/await.h"
#include "support/recording_a4_print_service.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <poppler-qt6.h>

#include <memory>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Prints a report through the real print path and inspects the resulting PDF. The fixture installs
// a recording print service, print() awaits the job and opens its document with Poppler, and the
// tests then look at the page's text and word boxes. One test gives almost no data to see the
// fallbacks, the other gives full data to see the table's layout.
class ProcedureReportPdfTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = setA4PrintService(printer); }
  void TearDown() override { setA4PrintService(previous); }

  // Prints `data` and answers the page read back.
  std::unique_ptr<Poppler::Page> print(const Json& data) {
    EXPECT_TRUE(test::await(printProcedureReport(data)));
    // Expects exactly one job since the fixture was built, so print() can be called once per test.
    EXPECT_EQ(printer->jobs.size(), 1u);
    if (printer->jobs.empty()) return nullptr;
    // Kept in a member because a Poppler page depends on its document, which must outlive the page
    // handed to the caller.
    document = loadPrintablePdf(printer->jobs.back().document);
    EXPECT_EQ(document->numPages(), 1);
    return document->page(0);
  }

  // The words of the page joined, in the order Poppler reads them.
  static QString words(Poppler::Page& page) {
    QStringList all;
    for (const auto& box : page.textList()) all << box->text();
    return all.join(u' ');
  }

  std::shared_ptr<test::RecordingA4PrintService> printer =
      std::make_shared<test::RecordingA4PrintService>();
  std::shared_ptr<A4PrintService> previous;
  std::unique_ptr<Poppler::Document> document;
};

TEST_F(ProcedureReportPdfTest, AThinPrintDataObjectPrintsTheFallbacksOnOneA4Page) {
  const std::unique_ptr<Poppler::Page> page =
      print(Json{{"findings", "Trace mitral regurgitation"}});
  ASSERT_NE(page, nullptr);
  // PDF sizes are in points, and one point of slack absorbs rounding.
  EXPECT_NEAR(page->pageSizeF().width(), kReportPageWidth, 1.0);
  EXPECT_NEAR(page->pageSizeF().height(), kReportPageHeight, 1.0);
  // Without a patient name the job name has no suffix; the other test shows the " - Mona Hassan"
  // form.
  EXPECT_EQ(printer->jobs[0].name, u"Procedure Report"_s);
  // An empty rectangle asks for the whole page. Arabic may be read back as presentation forms,
  // which KC normalization folds into the plain letters used in the comparisons.
  const QString text = page->text(QRectF()).normalized(QString::NormalizationForm_KC);
  EXPECT_TRUE(text.contains(u"Echocardiography Report"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"المركز الطبي"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Trace mitral regurgitation"_s)) << text.toStdString();
  // No metrics means no table, and so no heading for it either.
  EXPECT_FALSE(text.contains(u"Technical Measurements"_s));
}

TEST_F(ProcedureReportPdfTest, SevenMetricsAreSevenColumnsFromTheRight) {
  Json metrics = Json::object();
  const char* names[] = {"LVEF", "LVEDD", "LVESD", "IVS", "PW", "LA", "Aorta"};
  const char* values[] = {"55%", "48 mm", "31 mm", "11 mm", "9 mm", "40 mm", "29 mm"};
  for (int i = 0; i < 7; ++i) metrics[names[i]] = values[i];
  const std::unique_ptr<Poppler::Page> page =
      print(Json{{"metrics", metrics},
                 {"patient", {{"name", "Mona Hassan"}, {"age", 41}, {"gender", "F"}}},
                 {"clinic", {{"name", "Al Noor Clinic"}}},
                 {"report_title", "Transthoracic Echo"}});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(printer->jobs[0].name, u"Procedure Report - Mona Hassan"_s);
  const QString text = words(*page);
  EXPECT_TRUE(text.contains(u"Technical Measurements"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Transthoracic"_s));
  // The given title replaces the default one that the thin report falls back to.
  EXPECT_FALSE(text.contains(u"Echocardiography Report"_s));

  // Each name once, its value straight below it, the columns right to left.
  std::vector<QRectF> nameBoxes;
  for (int i = 0; i < 7; ++i) {
    std::optional<QRectF> name;
    std::optional<QRectF> value;
    // Poppler splits text into words at spaces, so "48 mm" is looked up as "48", while "55%" has
    // no space and stays whole.
    const QString valueText = QString::fromLatin1(values[i]).section(u' ', 0, 0);
    for (const auto& box : page->textList()) {
      if (box->text() == QLatin1String(names[i])) name = box->boundingBox();
    }
    ASSERT_TRUE(name.has_value()) << names[i];
    // A second pass is needed because the name's box must be known before a value can be placed
    // against it.
    for (const auto& box : page->textList()) {
      const QRectF bounds = box->boundingBox();
      // Y grows downwards, so a top beyond the name's bottom means below it. The value's centre
      // may lie up to 10 points outside the name's sides, which ties it to its own column.
      if (box->text() == valueText && bounds.top() > name->bottom() &&
          bounds.center().x() > name->left() - 10 && bounds.center().x() < name->right() + 10)
        value = bounds;
    }
    EXPECT_TRUE(value.has_value()) << values[i];
    nameBoxes.push_back(*name);
  }
  // Starts at 1 to compare with the column before: LVEDD must lie left of LVEF, and so on to Aorta
  // at the far left. The names may differ by 2 points in height and still count as one row.
  for (std::size_t i = 1; i < nameBoxes.size(); ++i) {
    EXPECT_LT(nameBoxes[i].center().x(), nameBoxes[i - 1].center().x()) << names[i];
    EXPECT_NEAR(nameBoxes[i].center().y(), nameBoxes[0].center().y(), 2.0);
  }
}

}  // namespace
}  // namespace hc
