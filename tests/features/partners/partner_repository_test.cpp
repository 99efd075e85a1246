// The partner workspace's reads keep what the server sent and answer it when
// the server cannot be asked; its uploads send the right parts under the
// right file names.

#include "core/errors.h"
#include "features/partners/partners_fixture.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Gives the shared fixture this suite's own name, and serves as the base of the upload tests
// below.
class PartnerRepositoryTest : public test::PartnersFixture {};

// One read: its endpoint, its cache key and whether "data" is a map.
struct ReadCase {
  const char* name;
  QString path;
  QString key;
  // Picks the empty answer the read must give, and which reply counts as the wrong shape.
  bool isMap;
  // List reads and map reads both end up as Json here, so one loop can compare them all.
  std::function<QCoro::Task<Json>(PartnerRepository&)> read;
};

// A read listed here goes through the whole online and offline sequence below. Its path and cache
// key must be the ones the repository uses, or the stored value will not be found.
std::vector<ReadCase> everyRead() {
  const auto list = [](QCoro::Task<JsonRows> (PartnerRepository::*read)()) {
    // This lambda is itself a coroutine, and its capture lives in the lambda object, not in the
    // coroutine frame. The object must therefore outlive the task. It does, because the ReadCase
    // holding it stays in the vector until the loop has awaited the read.
    return [read](PartnerRepository& r) -> QCoro::Task<Json> {
      co_return Json((co_await (r.*read)()));
    };
  };
  const auto map = [](QCoro::Task<Json> (PartnerRepository::*read)()) {
    // No coroutine is needed here: the task is passed straight on, so the capture is used only
    // before the lambda returns.
    return [read](PartnerRepository& r) { return (r.*read)(); };
  };
  return {
      {"aggregator", u"/api/partners/aggregator/"_s, partner_cache::aggregatorDashboard, true,
       map(&PartnerRepository::fetchAggregatorDashboard)},
      {"supplier", u"/api/partners/supplier/dashboard/"_s, partner_cache::supplierDashboard, true,
       map(&PartnerRepository::fetchSupplierDashboard)},
      {"claimable", u"/api/partners/drugs/claim-catalog/"_s, partner_cache::claimableCatalog, false,
       list(&PartnerRepository::fetchClaimableCatalog)},
      {"radiology", u"/api/partners/radiology/"_s, partner_cache::radiologyOrders, false,
       list(&PartnerRepository::fetchRadiologyOrders)},
      {"laboratory", u"/api/partners/laboratory/"_s, partner_cache::labOrders, false,
       list(&PartnerRepository::fetchLabOrders)},
      {"branches", u"/api/partners/branches/"_s, partner_cache::branches, false,
       list(&PartnerRepository::fetchBranches)},
      {"contracts", u"/api/b2b/contracts/"_s, partner_cache::contracts, false,
       list(&PartnerRepository::fetchContracts)},
      {"pharmacy queue", u"/api/pharmacy/queue/"_s, partner_cache::pharmacyQueue, false,
       list(&PartnerRepository::getPharmacyQueue)},
      {"pharmacy shelf", u"/api/pharmacy/inventory/"_s, partner_cache::pharmacyInventory, false,
       list(&PartnerRepository::getPharmacyInventory)},
  };
}

TEST_F(PartnerRepositoryTest, EachReadKeepsTheServersCopyAndAnswersItWhenTheServerCannotBeAsked) {
  for (const ReadCase& c : everyRead()) {
    SCOPED_TRACE(c.name);
    // The list holds only maps, because other entries would be filtered out and the answer would
    // no longer equal what was sent.
    const Json data = c.isMap
                          ? Json{{"total_referrals", 4}, {"pending_purchase_orders", Json::array()}}
                          : Json::array({Json{{"id", 1}}, Json{{"id", 2}}});
    const Json empty = c.isMap ? Json::object() : Json::array();
    // This has to come before the first successful read. Once a copy is stored, an offline read
    // answers that copy and the empty case can no longer be seen.
    setOffline(true);
    EXPECT_EQ(test::await(c.read(*repository)), empty) << "first use offline";

    setOffline(false);
    server.once("GET", c.path, Reply::success(data));
    EXPECT_EQ(test::await(c.read(*repository)), data);
    EXPECT_EQ(storedValue(partner_cache::box, c.key), data);

    // Four ways an online read can fail, including a 200 whose body says "error" and a success
    // whose data is a list where a map is due, or the reverse.
    const std::pair<const char*, Reply> unusable[] = {
        {"status error", Reply::json(200, {{"status", "error"}, {"message", "Busy"}})},
        {"503", Reply::error(503, u"maintenance"_s)},
        {"dropped", Reply::drop()},
        {"wrong shape", Reply::success(c.isMap ? Json::array() : Json{{"a", 1}})},
    };
    for (const auto& [why, reply] : unusable) {
      SCOPED_TRACE(why);
      server.once("GET", c.path, reply);
      // Each failure must leave both the answer and the stored copy as they were, so a bad reply
      // never replaces good data.
      EXPECT_EQ(test::await(c.read(*repository)), data);
      EXPECT_EQ(storedValue(partner_cache::box, c.key), data);
    }

    setOffline(true);
    // The online reads above have already been recorded, so the log is emptied to let the check
    // below see only the offline read.
    server.clearReceived();
    EXPECT_EQ(test::await(c.read(*repository)), data);
    EXPECT_TRUE(server.received().isEmpty()) << "offline reads ask nobody";
  }
}

TEST_F(PartnerRepositoryTest, ListKeepsOnlyItsMapsAndAnAbsentListIsEmpty) {
  // The number, the text and the null are dropped before storing, so the kept copy holds the same
  // single row as the answer.
  server.once("GET", "/api/partners/branches/",
              Reply::success(Json::array({Json{{"id", 1}}, 7, "branch", nullptr})));
  EXPECT_EQ(test::await(repository->fetchBranches()), (JsonRows{Json{{"id", 1}}}));
  EXPECT_EQ(storedValue(partner_cache::box, partner_cache::branches),
            Json::array({Json{{"id", 1}}}));

  // A success without "data" is a valid empty list, not a failure: it overwrites the row stored
  // above instead of falling back to it.
  server.once("GET", "/api/partners/branches/", Reply::json(200, {{"status", "success"}}));
  EXPECT_TRUE(test::await(repository->fetchBranches()).empty());
  EXPECT_EQ(storedValue(partner_cache::box, partner_cache::branches), Json::array());
}

TEST_F(PartnerRepositoryTest, KeptCopyOfTheWrongShapeFailsTheRead) {
  // A map is planted where a list belongs, and going offline makes the read rely on it. The damage
  // surfaces as an error rather than passing for an empty list.
  putRows(partner_cache::box, {{partner_cache::contracts, Json{{"not", "a list"}}}});
  setOffline(true);
  EXPECT_THROW(test::await(repository->fetchContracts()), FormatError);
}

class PartnerUploadTest : public PartnerRepositoryTest {
 protected:
  QString makeFile(const QString& path) {
    QFile file(path);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK zip bytes");
    return path;
  }
  // The reply is set up for the path ending in 12, so the report passed in must carry that id.
  // Taking the last matching request lets one test upload several times and get the newest each
  // time.
  test::ReceivedRequest upload(RadiologyReportUpload report) {
    server.once("POST", "/api/partners/rads/upload-ajax/12/", Reply::success(nullptr));
    EXPECT_TRUE(test::await(repository->uploadRadiologyReport(std::move(report))).isPosted());
    return server.received("POST", "/api/partners/rads/upload-ajax/12/").back();
  }
  // Each test has its own folder, deleted along with its contents when the fixture is destroyed.
  QTemporaryDir dir;
};

TEST_F(PartnerUploadTest, OnlyTheFilesGivenBecomeParts) {
  const QString zip = makeFile(dir.filePath(u"scan.zip"_s));
  const QString pdf = makeFile(dir.filePath(u"report.pdf"_s));

  // The last two fields are the report file and the archive. With the report left empty, exactly
  // one part may carry a file name.
  const test::ReceivedRequest onlyZip = upload({12, u"Clear"_s, u"https://pacs/1"_s, {}, zip});
  EXPECT_EQ(onlyZip.header("X-Is-Multipart"), "true");
  EXPECT_EQ(onlyZip.body.count("filename="), 1);
  EXPECT_TRUE(onlyZip.body.contains("name=\"dicom_archive\"; filename=\"scan.zip\""));
  // A blank line parts a field's header from its value, so matching up to the closing line break
  // pins the whole value, not just its beginning.
  EXPECT_TRUE(onlyZip.body.contains("name=\"radiologist_notes\"\r\n\r\nClear\r\n"));
  EXPECT_TRUE(onlyZip.body.contains("name=\"status\"\r\n\r\ncompleted\r\n"));
  EXPECT_TRUE(onlyZip.body.contains("name=\"offline_id\""));

  // With both files given, the report's part comes before the archive's.
  const test::ReceivedRequest both = upload({12, u"Clear"_s, {}, pdf, zip});
  EXPECT_LT(both.body.indexOf("name=\"report_file\""), both.body.indexOf("name=\"dicom_archive\""));

  // Without any file the request is still sent as multipart, so the form does not change with its
  // attachments.
  const test::ReceivedRequest none = upload({12, u"Clear"_s, {}, {}, {}});
  EXPECT_EQ(none.header("X-Is-Multipart"), "true");
  EXPECT_EQ(none.body.count("filename="), 0);
}

TEST_F(PartnerUploadTest, FileNameIsTheLastSegmentOfAWindowsOrAUnixPath) {
  // A file named as a Windows path would be, reached from its folder.
  const QString windowsPath = u"C:\\x\\scan.zip"_s;
  // On Unix a backslash is an ordinary character, so this makes one file whose whole name is the
  // Windows path.
  makeFile(dir.filePath(windowsPath));
  const QString before = QDir::currentPath();
  // The upload is given the bare name, which on Unix is relative and only opens from this folder.
  // The working directory belongs to the whole process, so it is put back right after the upload,
  // before the check.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const test::ReceivedRequest windows = upload({12, {}, {}, {}, windowsPath});
  QDir::setCurrent(before);
  EXPECT_TRUE(windows.body.contains("filename=\"scan.zip\""))
      << windows.body.left(600).toStdString();

  // Opening a file for writing does not create missing folders, so they are made first.
  QDir(dir.path()).mkpath(u"home/u"_s);
  const test::ReceivedRequest unix =
      upload({12, {}, {}, {}, makeFile(dir.filePath(u"home/u/scan.zip"_s))});
  EXPECT_TRUE(unix.body.contains("filename=\"scan.zip\""));
}

}  // namespace
}  // namespace hc
