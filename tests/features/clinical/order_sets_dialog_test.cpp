// The order sets sheet driven as a doctor would: the bundles' sums, ticking
// and chips, the body applied on the loopback server, and the outcomes.

#include "features/clinical/ui/order_sets_dialog.h"
#include "features/clinical/data/order_set_catalog.h"

#include "clinical_sheet_fixture.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/await.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// One visit id serves the whole suite, so the stubbed workspace, the opened sheet, the request
// path and the "appointment_id" in the expected body all have to agree on 41.
constexpr qint64 kVisit = 41;

QString applyPath(qint64 visit) {
  return u"/api/doctor/workspace/%1/apply-order-set/"_s.arg(visit);
}

// Each test starts with the dialog's builder registered and an empty workspace served for kVisit.
// The helpers then reach widgets by object name, so those names are part of what the tests rely
// on: renaming one in the dialog breaks the lookups here.
class OrderSetsDialogTest : public test::ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    featureDialogRegistry().addDialog(u"OrderSetsDialog"_s, &buildOrderSetsDialog);
    serveWorkspace(kVisit, ServerJson::object());
  }

  OrderSetsDialog* open(bool arabic) {
    openOrderSetsSheet(&window, kVisit, arabic);
    return shown<OrderSetsDialog>();
  }

  // The label must exist: the result of findChild is dereferenced at once, so a wrong name crashes
  // instead of failing an expectation.
  static QString label(OrderSetsDialog* dialog, const QString& name) {
    return dialog->findChild<QLabel*>(name)->text();
  }
  static QPushButton* deploy(OrderSetsDialog* dialog) {
    return dialog->findChild<QPushButton*>(u"orderSetsDeploy"_s);
  }
  static QPushButton* chip(OrderSetsDialog* dialog, const QString& slug) {
    return dialog->findChild<QPushButton*>(u"orderSetChip_"_s + slug);
  }
  // The row of the item `key`.
  static QWidget* row(OrderSetsDialog* dialog, const QString& key) {
    // All item rows share one object name, so the dynamic property is what tells them apart. A
    // null result means that the current bundle has no such row, which one test checks on purpose.
    for (auto* frame : dialog->findChildren<QWidget*>(u"orderSetItem"_s)) {
      if (frame->property("orderSetItemKey").toString() == key) return frame;
    }
    return nullptr;
  }
  // A click on the row's own margin (the row may lie below the visible part
  // of the card, where a click through the window would miss it).
  static void tap(QWidget* widget) {
    // ASSERT_NE returns from this helper only, so the calling test carries on after a missing row,
    // with the failure recorded.
    ASSERT_NE(widget, nullptr);
    const QPointF at(widget->width() / 2.0, 3.0);
    const QPointF global = widget->mapToGlobal(at);
    // The last button argument is the state after the event: left is held on the press and nothing
    // is held on the release.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
    // sendEvent delivers synchronously and takes no ownership, so the events can live on the stack
    // and the labels can be checked as soon as tap returns.
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
  }
};

TEST(OrderSetCatalogTest, EveryBundleFullyTicked) {
  struct Case {
    const char* slug;
    int count;
    const char* total;
  };
  for (const Case& c : {Case{"pre_op", 9, "34000"}, Case{"chest_pain", 8, "26300"},
                        Case{"knee_oa", 7, "27200"}, Case{"diabetic_annual", 7, "19800"}}) {
    const Json& bundle = builtInOrderSets().at(c.slug);
    // Ticks are kept as a set of excluded keys, so an empty set means that every item is included.
    EXPECT_EQ(countIncludedItems(bundle, {}), c.count) << c.slug;
    EXPECT_EQ(sumIncludedPrices(bundle, {}).toFixed(0), c.total) << c.slug;
  }
  std::vector<std::string> slugs;
  // The order is compared as well as the names, because the first bundle is the one the sheet
  // opens with. A container that sorted its keys would put chest_pain first and fail here.
  for (auto it = builtInOrderSets().begin(); it != builtInOrderSets().end(); ++it) {
    slugs.push_back(it.key());
  }
  EXPECT_EQ(slugs,
            (std::vector<std::string>{"pre_op", "chest_pain", "knee_oa", "diabetic_annual"}));
  // Unticking one lab of the pre-operative bundle.
  const std::set<QString> excluded{u"lab_Hepatitis & HIV Serology"_s};
  // One item of 6000 is left out: 9 - 1 = 8 items and 34000 - 6000 = 28000.
  EXPECT_EQ(countIncludedItems(builtInOrderSets().at("pre_op"), excluded), 8);
  EXPECT_EQ(sumIncludedPrices(builtInOrderSets().at("pre_op"), excluded).toFixed(0), "28000");
}

TEST_F(OrderSetsDialogTest, TickingChipsAndTheFooter) {
  OrderSetsDialog* dialog = open(false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->selectedSlug(), u"pre_op"_s);
  EXPECT_TRUE(chip(dialog, u"pre_op"_s)->isChecked());
  EXPECT_EQ(label(dialog, u"orderSetsCount"_s), u"Bundle Total (9 items):"_s);
  // The amount stands between a left-to-right isolate (U+2066) and its terminator (U+2069), which
  // keep digits and currency in order inside right-to-left text. The comparison includes these
  // invisible characters.
  EXPECT_EQ(label(dialog, u"orderSetsTotal"_s), u"\u206634,000 YER\u2069"_s);

  // A tap anywhere on a row unticks it, and again ticks it.
  tap(row(dialog, u"lab_Hepatitis & HIV Serology"_s));
  EXPECT_EQ(label(dialog, u"orderSetsCount"_s), u"Bundle Total (8 items):"_s);
  EXPECT_EQ(label(dialog, u"orderSetsTotal"_s), u"\u206628,000 YER\u2069"_s);
  EXPECT_FALSE(
      row(dialog, u"lab_Hepatitis & HIV Serology"_s)->findChild<QCheckBox*>()->isChecked());

  // The chosen chip again changes nothing.
  chip(dialog, u"pre_op"_s)->click();
  EXPECT_EQ(label(dialog, u"orderSetsTotal"_s), u"\u206628,000 YER\u2069"_s);
  // A checkable button normally flips when clicked, so the chosen chip could end up unchecked. It
  // has to stay checked, and the total above shows that the unticked lab was not restored either.
  EXPECT_TRUE(chip(dialog, u"pre_op"_s)->isChecked());

  // Another bundle, and back: everything ticked again.
  chip(dialog, u"diabetic_annual"_s)->click();
  EXPECT_EQ(label(dialog, u"orderSetsCount"_s), u"Bundle Total (7 items):"_s);
  EXPECT_EQ(label(dialog, u"orderSetsTotal"_s), u"\u206619,800 YER\u2069"_s);
  // This lookup runs before the deferred deletes are flushed, so the old bundle's row must already
  // be out of the dialog's widget tree when the chip's click returns.
  EXPECT_EQ(row(dialog, u"rad_Pre-Op Chest X-Ray (PA View)"_s), nullptr);
  // The radiology section is not shown at all.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Without the flush just above, headings still waiting for deletion would be found and listed
  // too.
  QStringList headings;
  for (auto* heading : dialog->findChildren<QLabel*>(u"orderSetsSection"_s))
    headings << heading->text();
  EXPECT_EQ(headings,
            (QStringList{u"Included Laboratory Tests:"_s, u"Included Regimens & Medications:"_s,
                         u"Included Clinical Procedures:"_s}));
  chip(dialog, u"pre_op"_s)->click();
  EXPECT_EQ(label(dialog, u"orderSetsTotal"_s), u"\u206634,000 YER\u2069"_s);

  // Nothing ticked: 0 and no deploying; one ticked enables it again.
  for (std::string_view list : kOrderSetLists) {
    for (const Json& item : builtInOrderSets().at("pre_op").at(std::string(list))) {
      // toggleItem flips the state, so this empties the bundle only because the chip click above
      // ticked all nine items again.
      dialog->toggleItem(orderSetItemKey(list, item));
    }
  }
  EXPECT_EQ(label(dialog, u"orderSetsCount"_s), u"Bundle Total (0 items):"_s);
  EXPECT_EQ(label(dialog, u"orderSetsTotal"_s), u"\u20660 YER\u2069"_s);
  EXPECT_FALSE(deploy(dialog)->isEnabled());
  tap(row(dialog, u"med_Cefazolin 1g IV"_s));
  EXPECT_TRUE(deploy(dialog)->isEnabled());
}

TEST_F(OrderSetsDialogTest, ArabicTextsNameTheKindAndModalityOfEachLine) {
  OrderSetsDialog* dialog = open(true);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(label(dialog, u"orderSetsCount"_s), u"إجمالي الباقة المحددة (9 عناصر):"_s);
  QStringList subtitles;
  for (auto* sub : dialog->findChildren<QLabel*>(u"orderSetItemSubtitle"_s))
    subtitles << sub->text();
  // findChildren walks the tree in child order, so front and back stand for the first lab and the
  // last procedure.
  EXPECT_EQ(subtitles.front(), u"تحليل مخبري"_s);
  EXPECT_TRUE(subtitles.contains(u"نوع التصوير: أشعة سينية"_s));
  // The medication row shows its duration too.
  EXPECT_TRUE(
      subtitles.contains(u"1g IV Infusion • جرعة وحيدة قبل الشق الجراحي بـ 30 دقيقة • STAT"_s));
  EXPECT_EQ(subtitles.back(), u"إجراء عيادي تشخيصي"_s);
  QStringList titles;
  for (auto* title : dialog->findChildren<QLabel*>(u"orderSetItemTitle"_s)) titles << title->text();
  EXPECT_EQ(titles.front(), u"تعداد الدم الكامل (CBC / FBC)"_s);
}

TEST_F(OrderSetsDialogTest, ApplyingSendsTheTickedItemsThenClosesAndReloads) {
  server.on("POST", applyPath(kVisit), Reply::success(ServerJson::object()));
  // The visit's workspace is open behind the sheet.
  clinicalWorkspaceProvider().watch(kVisit, &window);
  // The first load must be finished before the sheet opens, so that the count of 2 at the end can
  // only come from a reload after applying.
  ASSERT_TRUE(test::waitUntil([&] { return workspaceLoads(kVisit) == 1; }));
  OrderSetsDialog* dialog = open(false);
  ASSERT_NE(dialog, nullptr);
  chip(dialog, u"chest_pain"_s)->click();
  tap(row(dialog, u"med_Clopidogrel 300mg"_s));
  deploy(dialog)->click();
  // The busy state has to be set within the click itself, before the reply arrives. The disabled
  // button then keeps a second click from sending the orders twice.
  EXPECT_TRUE(dialog->isDeploying());
  EXPECT_FALSE(deploy(dialog)->isEnabled());
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::lightImpact});
  // Closing is the sign of success. The dialog pointer is not used after this point, since the
  // sheet may already be destroyed.
  ASSERT_TRUE(test::waitUntil([&] { return !shown<OrderSetsDialog>(); }));

  const auto sent = server.received("POST", applyPath(kVisit));
  ASSERT_EQ(sent.size(), 1);
  // The unticked medication is missing while the rest of the bundle is sent. Its price is 2500:
  // the full bundle is 26300, and the amounts below add up to 14500 + 5000 + 1300 + 3000 = 23800.
  // Procedures carry "cost" where the other lists carry "price".
  const ServerJson expected = ServerJson::parse(R"json({
    "appointment_id": 41, "bundle_type": "chest_pain",
    "labs": [
      {"name": "Troponin-I High Sensitivity", "name_ar": "فحص إنزيم تروبونين عالي الحساسية (Cardiac Troponin-I hs)", "price": 6000.0
},
      {"name": "Creatine Kinase-MB (CK-MB)", "name_ar": "إنزيم عضلة القلب (CK-MB Isoenzyme)", "price": 4000.0},
      {"name": "Fasting Lipid Profile", "name_ar": "الملف الدهني الشامل (Lipid Panel & Cholesterol)", "price": 4500.0}],
    "radiology": [
      {"name": "Emergency Chest X-Ray PA", "name_ar": "أشعة الصدر المستعجلة (Chest X-Ray PA STAT)", "price": 5000.0, "modality": "X-Ray"}],
    "medications": [
      {"name": "Aspirin 300mg", "dose": "300mg (4 أقراص للمضغ فموي)", "freq": "جرعة تحميل فورية (STAT)", "duration": "Once", "price": 500.0},
      {"name": "Isosorbide Dinitrate 5mg", "dose": "5mg قرص تحت اللسان", "freq": "كل 5 دقائق عند اللزوم (أقصى حد 3 جرعات)", "duration": "PRN", "price": 800.0}],
    "procedures": [
      {"name": "12-Lead Electrocardiogram (STAT)", "name_ar": "تخطيط قلب كهربائي عاجل (12-Lead ECG STAT)", "cost": 3000.0}]
})json");
  EXPECT_EQ(sent.front().json(), expected);
  // Key order and real prices as they go on the wire.
  EXPECT_TRUE(sent.front().body.startsWith(
      R"({"appointment_id":41,"bundle_type":"chest_pain","labs":[{"name":"Troponin-I High Sensitivity")"));
  // The raw text is searched because the written form matters here: the price must go out as
  // 6000.0 and not as 6000.
  EXPECT_TRUE(sent.front().body.contains(R"("price":6000.0)"));

  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Protocol bundle orders and prescriptions successfully applied!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_TRUE(test::waitUntil([&] { return workspaceLoads(kVisit) == 2; }));
  // The orders go straight to the server, so a successful apply leaves no write in the outbox.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(OrderSetsDialogTest, RefusalsAndFailuresKeepTheSheetAndSayWhy) {
  // A refusal in the envelope, then one by status code.
  server.once("POST", applyPath(kVisit),
              Reply::json(200, {{"status", "error"}, {"message", "Visit is closed."}}));
  OrderSetsDialog* dialog = open(true);
  ASSERT_NE(dialog, nullptr);
  // One item is unticked first, so that the check after the refusal can show that the doctor's
  // selection survives it.
  tap(row(dialog, u"lab_Complete Blood Count (CBC)"_s));
  deploy(dialog)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->isDeploying(); }));
  // The server's own message is shown as it came, even though this dialog is in Arabic.
  EXPECT_EQ(messages->texts(), QStringList{u"Visit is closed."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(deploy(dialog)->isEnabled());
  EXPECT_EQ(shown<OrderSetsDialog>(), dialog);
  EXPECT_EQ(dialog->excludedItemKeys(), std::set<QString>{u"lab_Complete Blood Count (CBC)"_s});

  server.once("POST", applyPath(kVisit), Reply::error(403, u"Not your patient."_s));
  deploy(dialog)->click();
  ASSERT_TRUE(test::waitUntil([&] { return messages->shown.size() == 2U; }));
  // Only the server's sentence is required to appear, so the message may hold other text around
  // it.
  EXPECT_TRUE(messages->last().text.contains(u"Not your patient."_s))
      << messages->last().text.toStdString();
  // The message and the end of the busy state are awaited separately, so the test does not depend
  // on which comes first.
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->isDeploying(); }));

  // Offline: the mapper's connection text in the dialog's language, nothing queued.
  for (bool arabic : {true, false}) {
    // Clearing lets each pass compare the whole message list with exactly one text.
    messages->clear();
    ApiClientConfig config;
    config.serverAddress = u"http://127.0.0.1:1"_s;
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    // This is a real client pointed at a local port where no server is expected, so the failure
    // comes from the network layer and not from a stubbed reply.
    auto nowhere = std::make_shared<ApiClient>(std::move(config), session, clock);
    // The dialog is built directly to inject that client. It lives on the stack, so the wait below
    // must see the request end before the scope closes.
    OrderSetsDialog offline(kVisit, arabic, {.client = nowhere});
    offline.applyOrderSet();
    ASSERT_TRUE(test::waitUntil([&] { return !offline.isDeploying(); }));
    // The expected text is produced by the same mapper from an equivalent error, so rewording the
    // message does not break the test.
    const ApiClientError unreachable(ClientFailureKind::connectionError, "POST",
                                     u"doctor/workspace/41/apply-order-set/"_s);
    EXPECT_EQ(messages->texts(),
              QStringList{netErrorMessage(std::make_exception_ptr(unreachable), arabic)});
  }
  EXPECT_TRUE(outbox->writes.empty());
  // No one watches the workspace in this test, and a failed apply must not load it either.
  EXPECT_EQ(workspaceLoads(kVisit), 0);
}

}  // namespace
}  // namespace hc
