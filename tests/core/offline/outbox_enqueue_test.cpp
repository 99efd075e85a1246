/*
 * Checks what queuing a write offline leaves behind: the outbox record, the identifiers handed
 * back, the placeholder rows shown meanwhile and the copies of attached files. A test queues
 * through the engine, then reads the boxes, the log or the loopback server to see the result.
 * Where the offline flag is set, queued records stay in the box to be inspected. The file cases
 * also check order, since a copy must be on disk before the record that names it, and a failed
 * enqueue must leave neither. The last tests cover how the boxes are opened and the separate path
 * for patient inserts.
 */
#include "outbox_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace hc::test {
namespace {

using Enqueue = OutboxFixture;

TEST_F(Enqueue, AJsonWriteIsStoredWithTheSessionAndItsOfflineIdentifier) {
  LogCapture log;
  Json payload{{"offline_id", 42}, {"amount", 1500.0}};
  // The payload is passed as a variable because the engine writes the offline identifier back into
  // it. The number 42 becomes the text "42", and the record, the result and the caller's map then
  // agree.
  const QueuedMutation q =
      await(engine->queueOfflineMutation("reception/pos/adhoc-charge/", "put", payload, 100));

  EXPECT_EQ(payload["offline_id"], "42");  // the caller's map holds the text
  EXPECT_EQ(q.offlineId, "42");
  // Only the part after the first underscore is compared. It depends on the endpoint and not on
  // the time, so an identifier made for time 0 serves as the pattern.
  EXPECT_TRUE(q.mutationId.endsWith(
      QStringLiteral("_%1").arg(mutationIdFor(0, "reception/pos/adhoc-charge/").section(u'_', 1))));
  const auto r = record(q.mutationId);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, q.mutationId);
  EXPECT_EQ(r->endpoint, "reception/pos/adhoc-charge/");
  // The method was given as "put"; the record holds it in upper case.
  EXPECT_EQ(r->method, "PUT");
  // The payload is stored inside an envelope whose flag tells plain writes from multipart ones,
  // with the caller's fields under "data".
  EXPECT_EQ(parseJson(toStd(r->payload)),
            (Json{{"_is_multipart", false}, {"data", {{"offline_id", "42"}, {"amount", 1500.0}}}}));
  // The clock counts milliseconds and the record microseconds, hence the factor of 1000.
  EXPECT_EQ(r->createdAtUs, clock.nowMs() * 1000);
  EXPECT_EQ(r->retryCount, 0);
  EXPECT_EQ(r->maxRetries, 5);
  EXPECT_EQ(r->priority, 100);
  EXPECT_EQ(r->status, SyncStatus::pending);
  EXPECT_EQ(r->tenantId, "tenant-a");
  EXPECT_EQ(r->userId, "user-7");
  EXPECT_EQ(r->offlineId, "42");
  // Nothing in the payload says "revenue"; the name follows from the endpoint.
  EXPECT_EQ(r->entityName, "revenue");
  EXPECT_EQ(r->recordId, "42");
  EXPECT_TRUE(
      log.contains(LogLevel::warning,
                   QStringLiteral("⏳ Outbox Action Queued [P100]: reception/pos/adhoc-charge/")));
  // The enqueue started a push.
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(server.received().first().path, "/api/sync/push/");
  // Without this wait the fixture could be torn down while the push is still running.
  EXPECT_TRUE(waitUntil([&] { return !engine->isSyncing(); }));
}

TEST_F(Enqueue, WithoutAnOfflineIdentifierTheCallerGetsANewOne) {
  Json payload{{"patient_id", 5}};
  const QueuedMutation q =
      await(engine->queueOfflineMutation("appointments/", "POST", payload, 90));
  // The new identifier has to appear in three places: the caller's payload, the returned value and
  // the stored record. If one differed, the caller could not match its entry to the queued write.
  EXPECT_EQ(payload["offline_id"], "uuid-1");
  EXPECT_EQ(q.offlineId, "uuid-1");
  EXPECT_EQ(record(q.mutationId)->offlineId, "uuid-1");
  EXPECT_TRUE(waitUntil([&] { return !engine->isSyncing(); }));
}

TEST_F(Enqueue, MutationIdentifiersNeverCollideWhileTheClockStandsStill) {
  offline = true;
  QSet<QString> ids;
  // All 200 writes go to one endpoint, so the hash part is the same for each and only the
  // microsecond part can keep them apart.
  for (int i = 0; i < 200; ++i)
    ids.insert(queue("appointments/", "POST", Json::object()).mutationId);
  EXPECT_EQ(ids.size(), 200);
  EXPECT_EQ(box(outbox_box::records)->length(), 200u);
  // Format: "<microseconds>_<hash>", with the microseconds strictly increasing.
  qint64 previous = 0;
  for (const auto& r : records()) {
    const qint64 stamp = r->id.section(u'_', 0, 0).toLongLong();
    EXPECT_GE(stamp, clock.nowMs() * 1000);
    // When the clock has not moved, the stamp must still pass the last one given out. If the first
    // write gets 5000, the next needs at least 5001. As records() is walked in box order, this
    // also shows that the box lists writes in the order they were queued.
    EXPECT_GT(stamp, previous);
    previous = stamp;
  }
}

TEST_F(Enqueue, AFailedEnqueueIsReportedAndThrownAndStartsNoPush) {
  cipherFails = true;  // the outbox box cannot be opened
  LogCapture log;
  Json payload = Json::object();
  // A plain EXPECT_THROW would not give access to the exception, whose message for the user is
  // checked in both languages.
  try {
    await(engine->queueOfflineMutation("appointments/", "POST", payload, 90));
    FAIL() << "the enqueue did not fail";
  } catch (const OutboxWriteError& e) {
    EXPECT_EQ(e.userMessage().en,
              "The entry could not be saved on this device. Nothing of it was kept; please try "
              "again.");
    EXPECT_FALSE(e.userMessage().ar.isEmpty());
  }
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to queue offline action"));
  // No record was stored, so there is nothing to push and the server must not have been contacted.
  EXPECT_FALSE(engine->isSyncing());
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(Enqueue, PatientPostsPutAPlaceholderRowAtTheFrontOfTheCachedList) {
  offline = true;
  // The cached list starts with one row from the server, so the test can see that placeholders go
  // in front of it and do not replace it.
  box(outbox_box::offlineCache)
      ->put("patients", outbox_values::fromJson(Json::array({{{"id", "p0"}}})));
  queue("patients/", "POST", {{"full_name", "Huda"}, {"offline_id", "off-1"}});
  queue("patients/", "POST",
        {{"phone", "777"}, {"age", 31}, {"gender", "F"}, {"offline_id", "off-2"}});
  queue("patients/", "post", {{"offline_id", "off-3"}});  // not exactly "POST": no placeholder
  queue("patients/5/", "PUT", {{"offline_id", "off-4"}});

  const Json rows = entry(outbox_box::offlineCache, "patients");
  ASSERT_EQ(rows.size(), 3u);
  // The second patient queued comes first. Members missing from the payload get different
  // fill-ins: the name becomes null here, while in the next row the gender becomes "M" and the age
  // an empty text.
  EXPECT_EQ(rows[0], (Json{{"id", "off-2"},
                           {"patient_id", "off-2"},
                           {"full_name", nullptr},
                           {"phone", "777"},
                           {"gender", "F"},
                           {"age", 31},
                           {"_is_offline_mock", true}}));
  EXPECT_EQ(rows[1]["full_name"], "Huda");
  EXPECT_EQ(rows[1]["gender"], "M");
  EXPECT_EQ(rows[1]["age"], "");
  EXPECT_EQ(rows[2], (Json{{"id", "p0"}}));
  // Four writes were queued but only two added a row, so the list holds 2 + 1 = 3 rows and the
  // outbox 4 records. Skipping the placeholder does not skip the write.
  EXPECT_EQ(records().size(), 4u);
  // The third write was given as "post". The placeholder check looks at the text as passed, while
  // the record stores it in upper case, so it is sent as a POST all the same.
  EXPECT_EQ(record(records()[2]->id)->method, "POST");
}

TEST_F(Enqueue, AppointmentPostsStoreAConsultationPlaceholderUnderTheNewOfflineId) {
  offline = true;
  const QueuedMutation q =
      queue("appointments/", "POST", {{"patient_id", 12}, {"chief_complaint", "cough"}});
  // The payload had no offline identifier. The one generated for it is the key of the placeholder
  // and also its record id and appointment id, so a screen can open the consultation before the
  // server knows it.
  const Json placeholder = entry(outbox_box::clinicalRecords, q.offlineId);
  ASSERT_TRUE(placeholder.is_object());
  // The single complaint "cough" fills both the diagnosis and the history; the notes nobody
  // entered are empty texts, not null.
  EXPECT_EQ(placeholder["record"], (Json{{"id", toStd(q.offlineId)},
                                         {"appointment_id", toStd(q.offlineId)},
                                         {"primary_diagnosis", "cough"},
                                         {"history_of_present_illness", "cough"},
                                         {"general_examination", ""},
                                         {"treatment_notes", ""},
                                         {"educational_notes", ""}}));
  EXPECT_EQ(placeholder["patient"], (Json{{"id", 12},
                                          {"patient_id", 12},
                                          {"full_name", "Walk-in Patient"},
                                          {"phone", ""},
                                          {"gender", "M"}}));
  EXPECT_EQ(placeholder["vitals"], Json::object());
  // Vitals are an empty object but these members are empty lists, so code that loops over them
  // needs no check for null.
  for (const char* list : {"prescriptions", "lab_orders", "radiology_orders", "procedures",
                           "device_orders", "referrals", "past_records"})
    EXPECT_EQ(placeholder[list], Json::array()) << list;
  EXPECT_EQ(record(q.mutationId)->offlineId, q.offlineId);
}

TEST_F(Enqueue, AMultipartWriteKeepsCopiesOfItsFiles) {
  offline = true;
  LogCapture log;
  const QString source = dir.filePath("scan.pdf");
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("%PDF-1.4 scan");
  f.close();

  Json fields{{"title", "X-ray"}};
  // Both fields name the same source file on purpose. Copies named after the source alone would
  // land on one path, and the second would overwrite the first.
  const QueuedMutation q = await(engine->queueOfflineMultipartMutation(
      "patients/upload-external/", "POST", fields, {{"file", source}, {"report", source}}, 90));
  EXPECT_EQ(fields["offline_id"], toStd(q.offlineId));
  EXPECT_TRUE(q.mutationId.endsWith("_MULTIPART"));
  const auto r = record(q.mutationId);
  const Json payload = parseJson(toStd(r->payload));
  EXPECT_EQ(payload["_is_multipart"], true);
  // The stored fields are compared with the caller's map after the call, so the offline identifier
  // added to it must be in the record as well.
  EXPECT_EQ(payload["data"], fields);
  ASSERT_EQ(payload["files"].size(), 2u);
  const QString copy1 = fromStd(payload["files"]["file"].get<std::string>());
  const QString copy2 = fromStd(payload["files"]["report"].get<std::string>());
  EXPECT_NE(copy1, copy2);  // one stamp per copy
  for (const QString& copy : {copy1, copy2}) {
    // The record points to the copies and not to the source, so the write no longer depends on the
    // original file. The original name stays at the end of the copy's name, behind the stamp.
    EXPECT_TRUE(copy.startsWith(dir.filePath("documents/offline_sync_buffers/")));
    EXPECT_TRUE(copy.endsWith("_scan.pdf"));
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), "%PDF-1.4 scan");
  }
  EXPECT_TRUE(log.contains(
      LogLevel::warning,
      QStringLiteral("⏳ Outbox MULTIPART Action Queued [P90]: patients/upload-external/")));
}

TEST_F(Enqueue, AMultipartWriteNamingAMissingFileIsNotKept) {
  offline = true;
  const QString present = dir.filePath("present.jpg");
  QFile f(present);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("jpg");
  f.close();

  Json fields = Json::object();
  LogCapture log;
  try {
    // One file exists and one does not, so the enqueue may already have copied the first when it
    // finds the second missing.
    await(engine->queueOfflineMultipartMutation(
        "patients/upload-external/", "POST", fields,
        {{"photo", present}, {"scan", dir.filePath("gone.pdf")}}, 90));
    FAIL() << "the enqueue did not fail";
  } catch (const OutboxWriteError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("gone.pdf"));
    EXPECT_TRUE(e.userMessage().en.contains("\"gone.pdf\""));
    EXPECT_TRUE(e.userMessage().ar.contains("\"gone.pdf\""));
  }
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to queue multipart action"));
  EXPECT_TRUE(box(outbox_box::records)->isEmpty());
  // A copy of present.jpg left here would belong to no record, so nothing would ever lead to it
  // again.
  EXPECT_TRUE(QDir(boxes->bufferFolder()).entryList(QDir::Files).isEmpty());
}

// The store's real file system, noting in order the writes and flushes of
// files and folders by name; a flush of a buffered copy fails on demand.
class FlushLog final : public store::FileSystem {
 public:
  // Files are handed out wrapped, so that their later writes and flushes are noted under the bare
  // file name, without the folder.
  std::unique_ptr<store::File> open(const std::filesystem::path& p) override {
    return std::make_unique<Noted>(real_->open(p), p.filename().string(), *this);
  }
  std::unique_ptr<store::File> create(const std::filesystem::path& p) override {
    return std::make_unique<Noted>(real_->create(p), p.filename().string(), *this);
  }
  std::unique_ptr<store::FileLock> lock(const std::filesystem::path& p) override {
    return real_->lock(p);
  }
  // The calls that only look up, remove, rename or create are passed on without a note, since the
  // order under test concerns writes and flushes alone.
  bool exists(const std::filesystem::path& p) override { return real_->exists(p); }
  void remove(const std::filesystem::path& p) override { real_->remove(p); }
  void rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
    real_->rename(a, b);
  }
  void createDirectories(const std::filesystem::path& p) override { real_->createDirectories(p); }
  void syncFolder(const std::filesystem::path& p) override {
    // The event is noted before the real flush runs, so its position marks when the flush began.
    note("folder " + p.filename().string());
    real_->syncFolder(p);
  }

  // The position of the first event `what` (-1: none).
  int indexOf(const std::string& what) const {
    // Only the first match counts. A box file is written many times, and it is the earliest write
    // that must come after the flushes of the copy.
    const auto it = std::find(events_.begin(), events_.end(), what);
    return it == events_.end() ? -1 : static_cast<int>(it - events_.begin());
  }
  // The flag is read at the moment of a flush, so a test can set it while files are already open.
  bool failCopyFlush = false;

 private:
  class Noted final : public store::File {
   public:
    // The wrapper keeps a reference to the log, so the FlushLog must outlive the files it has
    // opened.
    Noted(std::unique_ptr<store::File> f, std::string name, FlushLog& log)
        : f_(std::move(f)), name_(std::move(name)), log_(log) {}
    std::uint64_t size() override { return f_->size(); }
    std::size_t readAt(std::uint64_t o, std::span<std::uint8_t> out) override {
      return f_->readAt(o, out);
    }
    void writeAt(std::uint64_t o, std::span<const std::uint8_t> b) override {
      log_.note("write " + name_);
      f_->writeAt(o, b);
    }
    void truncate(std::uint64_t n) override { f_->truncate(n); }
    void sync() override {
      // Only files whose name ends in "_scan.pdf" fail, so the boxes keep flushing normally. The
      // throw comes before the note, so a failed flush leaves no event.
      if (log_.failCopyFlush && name_.ends_with("_scan.pdf"))
        throw std::system_error(EIO, std::generic_category(), "flush");
      log_.note("sync " + name_);
      f_->sync();
    }

   private:
    std::unique_ptr<store::File> f_;
    std::string name_;
    FlushLog& log_;
  };
  void note(std::string event) {
    // Notes from several threads are put into one order, which the position checks depend on.
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  std::shared_ptr<store::FileSystem> real_ = store::nativeFileSystem();
  std::mutex mutex_;
  std::vector<std::string> events_;
};

TEST_F(Enqueue, ABufferedCopyAndItsFolderEntryAreOnDiskBeforeItsRecordIsWritten) {
  auto disk = std::make_shared<FlushLog>();
  // The logging file system is set before the restart, so the boxes and copies used from here on
  // go through it.
  fileSystem = disk;
  restart();
  offline = true;
  const QString source = dir.filePath("scan.pdf");
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("%PDF-1.4 scan");
  f.close();
  Json fields = Json::object();
  const QueuedMutation q = await(engine->queueOfflineMultipartMutation(
      "patients/upload-external/", "POST", fields, {{"file", source}}, 90));
  // The record holds the full path of the copy, but the log knows files by bare name, so the
  // folder is cut off.
  const std::string copy =
      QFileInfo(
          fromStd(
              parseJson(toStd(record(q.mutationId)->payload))["files"]["file"].get<std::string>()))
          .fileName()
          .toStdString();

  // Flushing a file does not by itself make its folder entry last, so the order is copy, then the
  // folder holding it, then the record. In another order a crash could leave a record that names a
  // file which is not there.
  const int copyFlushed = disk->indexOf("sync " + copy);
  const int entryFlushed = disk->indexOf("folder offline_sync_buffers");
  const int folderMade = disk->indexOf("folder documents");  // the buffer folder was new
  const int recordWritten = disk->indexOf("write sync_queue_records.zorel");
  // A missing event gives -1, and -1 would pass a "less than" check. This line and the one for
  // folderMade rule that out; the other two positions are covered because they must be greater
  // than one already known to be 0 or more.
  ASSERT_GE(copyFlushed, 0);
  EXPECT_LT(copyFlushed, entryFlushed);
  EXPECT_GE(folderMade, 0);
  EXPECT_LT(folderMade, recordWritten);
  EXPECT_LT(entryFlushed, recordWritten);

  // A copy that cannot be flushed keeps nothing of the write.
  disk->failCopyFlush = true;
  EXPECT_THROW(await(engine->queueOfflineMultipartMutation("patients/upload-external/", "POST",
                                                           fields, {{"file", source}}, 90)),
               OutboxWriteError);
  EXPECT_EQ(box(outbox_box::records)->length(), 1u);
  // The second attempt gets a copy name of its own, so comparing the exact list shows that its
  // copy was removed and the first one was left alone.
  EXPECT_EQ(QDir(boxes->bufferFolder()).entryList(QDir::Files), QStringList{fromStd(copy)});
}

TEST_F(Enqueue, BoxesNotOpenYetComeFromTheProcesssBoxOpener) {
  // The application's storage opens the boxes (it knows their folder and key);
  // a box that is open already is used as it is.
  QStringList asked;
  // This second set of boxes shares the fixture's store but brings its own opener, which notes the
  // names it is asked for.
  auto viaOpener = std::make_shared<OutboxBoxes>(
      *zorel,
      [&](QString name) -> QCoro::Task<OutboxBox> {
        asked << name;
        co_return zorel->openBox(name.toStdString(), std::make_shared<store::AesBoxCipher>(key));
      },
      dir.filePath(QStringLiteral("documents")));
  box(outbox_box::records);  // opened through the fixture's cipher source
  await(viaOpener->openOutboxBox(outbox_box::records));
  await(viaOpener->openOutboxBox(outbox_box::conflicts));
  await(viaOpener->openOutboxBox(outbox_box::conflicts));
  // The opener is asked once in three calls: the records box was opened before, and the second
  // request for the conflicts box finds it open. Opening through another path must not open a box
  // twice.
  EXPECT_EQ(asked, QStringList{outbox_box::conflicts});
  EXPECT_TRUE(zorel->isBoxOpen(outbox_box::conflicts.toStdString()));
}

// The outbox is the only copy of what was entered offline: its writes are on
// disk before they return.
TEST_F(Enqueue, TheOutboxBoxesOpenDurable) {
  // The boxes for cached lists and placeholders are held to the same rule as the records, because
  // they too hold entries the server does not have yet.
  for (const QString& name :
       {outbox_box::records, outbox_box::metadata, outbox_box::conflicts, outbox_box::deadLetters,
        outbox_box::offlineCache, outbox_box::clinicalRecords}) {
    EXPECT_TRUE(box(name)->isDurable()) << name.toStdString();
  }
}

TEST_F(Enqueue, APatientInsertIsQueuedForTheSyncEndpoint) {
  offline = true;
  LogCapture log;
  // The result is the identifier of the queued mutation and not that of the patient, which is only
  // found in the record as recordId.
  const QString id = await(engine->queuePatientInsert({{"full_name", "Ali"}}, "pat-9"));
  EXPECT_NE(id, "pat-9");
  const auto r = record(id);
  EXPECT_EQ(r->endpoint, "sync/push/");
  EXPECT_EQ(r->method, "POST");
  // This path stores the fields as they are, without the envelope that the other enqueues put
  // around them.
  EXPECT_EQ(parseJson(toStd(r->payload)), (Json{{"full_name", "Ali"}}));
  EXPECT_EQ(r->priority, 90);
  // No separate offline identifier is made here; the mutation's own identifier takes its place.
  EXPECT_EQ(r->offlineId, id);
  EXPECT_EQ(r->entityName, "patient");
  EXPECT_EQ(r->recordId, "pat-9");
  EXPECT_TRUE(log.contains(LogLevel::info, "Outbox Enqueued: patient [INSERT] (ID: pat-9)"));
}

}  // namespace
}  // namespace hc::test
