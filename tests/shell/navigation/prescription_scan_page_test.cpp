/*
 * Drives the prescription scan page with a fake barcode scanner and real mouse and key events, and
 * checks what its callback receives: a code, or nullopt when the user goes back. The fixture keeps
 * the values in a vector, so a missing or doubled callback shows as a wrong size. Closing deletes
 * the page later, so the tests flush deletions before they look at the pointer or open the next
 * page. Two tests stand apart: one decodes a QR image made with ZXing, the other builds agent
 * lists through a replaceable row factory.
 */
#include "shell/navigation/ui/prescription_scan_page.h"

#include "../widgets/widget_test_fixture.h"
#include "shell/navigation/ui/agent_tree_list.h"
#include "support/fake_barcode_scanner.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PrescriptionScanPageTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The page must fill the window, so the window has its size before a page opens.
    window.resize(700, 500);
    window.show();
  }

  PrescriptionScanPage* openPage() {
    return PrescriptionScanPage::open(
        &window, [this](const std::optional<QString>& code) { results.push_back(code); });
  }

  QWidget window;
  // One entry per callback call; nullopt inside an entry means closed without a code, while an
  // empty vector means no call yet.
  std::vector<std::optional<QString>> results;
};

TEST_F(PrescriptionScanPageTest, FirstReadableDetectionClosesWithItsCodeOnce) {
  test::ScopedBarcodeScanner scanners(true);
  QPointer<PrescriptionScanPage> page = openPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->geometry(), window.rect());
  EXPECT_FALSE(page->showsTypedEntry());
  EXPECT_EQ(page->findChild<QLabel*>(u"scanTitle"_s)->text(), u"ماسح الباركود للوصفات الطبية"_s);
  setLanguage("en");
  EXPECT_EQ(page->findChild<QLabel*>(u"scanTitle"_s)->text(), u"Prescription Barcode Scanner"_s);
  auto* scanner = scanners.last();
  EXPECT_TRUE(scanner->running);

  scanner->detect({});              // no barcode
  scanner->detect({std::nullopt});  // a barcode without a value
  EXPECT_TRUE(results.empty());
  // The first value wins and starts the close; "OTHER" and "LATE" must not add a second result.
  scanner->detect({u"RX-2026-0042"_s, u"OTHER"_s});
  scanner->detect({u"LATE"_s});  // arrives while closing
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], u"RX-2026-0042"_s);
  // The camera stops on closing, not when the page is deleted, which flushDeletes does next.
  EXPECT_FALSE(scanner->running);
  flushDeletes();
  EXPECT_TRUE(page.isNull());
}

TEST_F(PrescriptionScanPageTest, BackGivesNoResult) {
  test::ScopedBarcodeScanner scanners(true);
  QPointer<PrescriptionScanPage> page = openPage();
  QTest::mouseClick(page->findChild<QPushButton*>(u"scanBack"_s), Qt::LeftButton);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], std::nullopt);
  flushDeletes();

  page = openPage();
  QTest::keyClick(page, Qt::Key_Escape);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], std::nullopt);
  flushDeletes();
}

TEST_F(PrescriptionScanPageTest, TypedCodeWhenThereIsNoCameraOrItFails) {
  test::ScopedBarcodeScanner scanners(false);
  PrescriptionScanPage* page = openPage();
  EXPECT_TRUE(page->showsTypedEntry());
  auto* field = page->findChild<QLineEdit*>(u"scanTypedCode"_s);
  auto* submit = page->findChild<QPushButton*>(u"scanTypedSubmit"_s);
  EXPECT_FALSE(submit->isEnabled());
  // The blanks are cut: "  RX-9  " comes back as "RX-9".
  QTest::keyClicks(field, u"  RX-9  "_s);
  EXPECT_TRUE(submit->isEnabled());
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], u"RX-9"_s);
  flushDeletes();

  // Takes over from the fake without a camera, which is still in scope, so the next page starts
  // with a camera.
  test::ScopedBarcodeScanner cameras(true);
  page = openPage();
  cameras.last()->fail();
  EXPECT_TRUE(page->showsTypedEntry());
  EXPECT_FALSE(cameras.last()->running);
  page->close(std::nullopt);
  flushDeletes();
}

TEST(BarcodeDecoderTest, ReadsAQrCodeAndNothingInABlankImage) {
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .encode(std::string("RX-55-ABC"), 200, 200);
  // Sized from the matrix, not from the requested 200, so each module read below lies inside it.
  QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  }
  EXPECT_EQ(decodeBarcodes(image), std::vector<QString>{u"RX-55-ABC"_s});
  QImage blank(120, 120, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(decodeBarcodes(blank).empty());
  // A null image has no pixels to read and gives an empty list, like a blank one.
  EXPECT_TRUE(decodeBarcodes(QImage()).empty());
}

TEST(AgentTreeListTest, EmptyTextOrOneRowPerChildAtDepthZero) {
  for (const Json& node :
       {Json::object(), Json{{"children", Json::array()}}, Json{{"children", "not a list"}}}) {
    AgentTreeList list(node, {}, {});
    EXPECT_TRUE(list.rows().isEmpty());
    auto* empty = list.findChild<QLabel*>(u"agentTreeEmpty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), u"No downline agents hired yet."_s);
  }

  std::vector<std::pair<QString, int>> built;
  int suspended = 0;
  // The factory is global state: the previous one is kept and put back below, so the last list is
  // built without this one.
  auto previous = setAgentTreeNodeFactory(
      [&built](const Json& agent, int depth, AgentAction toggle, AgentAction) -> QWidget* {
        built.emplace_back(textOr(agent, "name"), depth);
        toggle(agent);  // the row gets the screen's action unchanged
        return new QLabel(textOr(agent, "name"));
      });
  const Json node{
      {"children", Json::array({Json{{"name", "A"}}, Json{{"name", "B"}}, Json{{"name", "C"}}})}};
  AgentTreeList list(node, [&suspended](const Json&) { ++suspended; }, {});
  ASSERT_EQ(list.rows().size(), 3);
  EXPECT_EQ(built, (std::vector<std::pair<QString, int>>{{u"A"_s, 0}, {u"B"_s, 0}, {u"C"_s, 0}}));
  EXPECT_EQ(suspended, 3);
  EXPECT_EQ(list.findChild<QLabel*>(u"agentTreeEmpty"_s), nullptr);
  setAgentTreeNodeFactory(std::move(previous));

  // Without the partner area, each agent gets a plain row.
  AgentTreeList plain(node, {}, {});
  ASSERT_EQ(plain.rows().size(), 3);
  EXPECT_EQ(qobject_cast<QLabel*>(plain.rows()[1])->text(), u"AgentTreeNode · B"_s);
}

}  // namespace
}  // namespace hc
