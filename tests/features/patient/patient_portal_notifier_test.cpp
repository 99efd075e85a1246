// The patient portal's notifier: the record and doctors kept for offline
// use, the free times with their standard stand-ins, and the external-report
// upload, which is kept (posted or queued) or refused, never both and never
// told as saved when it was not.

#include "features/patient/patient_portal_fixture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;
using test::ServerJson;

// The tests script a loopback server's replies by method and path, run one call on a
// PatientPortalNotifier, and then compare its state with what reached the server, the store and a
// recording outbox. makePortal() gives a new notifier and leaves it in portal, so a second call in
// one test stands for another run of the app that can know only what was stored. setOffline()
// switches the connection for the calls that follow, and clearing the request log first lets a
// test prove that nothing was asked. The record below is the reply body shared by the record and
// upload tests.
const ServerJson kRecord{
    {"unpaid_balance", "250.5"},
    {"appointments", ServerJson::array({{{"id", 5}, {"appointment_id", 9}, {"status", "waiting"}},
                                        {{"id", 6}, {"status", "completed"}}})},
    {"prescriptions", ServerJson::array({{{"id", 1}, {"medication_name", "Amoxicillin"}}})},
    {"lab_results", ServerJson::array({{{"id", 2}, {"report_file", "https://f/x.pdf"}}})},
    {"radiology_reports", ServerJson::array({{{"id", 3}, {"service_name", "Chest X-Ray"}}})},
};

class PatientPortalNotifierTest : public test::PatientPortalFixture {
 protected:
  // Reads the portal's box in the store directly, past the notifier, so a test sees what was
  // really kept and not what is merely in memory.
  std::optional<Json> kept(QStringView key) {
    return storedValue(patient_portal_cache::box.toString(), key.toString());
  }
  // The upload requests in order of arrival. The log grows through a test, so a check on the
  // latest upload has to take the last entry.
  QList<test::ReceivedRequest> uploads() const {
    return server.received("POST", u"/api/patients/upload-external/"_s);
  }
};

// Loads once online and once offline with a new notifier. Whatever the second one shows can only
// have come from the store.
TEST_F(PatientPortalNotifierTest, RecordReadsAllRowsAndIsKeptForTheNextOfflineRun) {
  // A reply that says "error" but carries a record is still the record.
  ServerJson reply{{"status", "error"}, {"data", kRecord}};
  // The reply is served for one request. A second request would not get this record, so the
  // offline half cannot pass by asking again.
  server.once("GET", u"/api/patient/my-health-record/"_s, Reply::json(200, reply));
  await(makePortal().loadMyHealthRecord());
  ASSERT_TRUE(portal->state().healthRecord);
  EXPECT_EQ(portal->state().healthRecord->unpaidBalance, *Money::parse("250.5"));
  EXPECT_FALSE(portal->state().isLoading);
  // Checked before going offline: without a stored copy the second half would be testing a
  // different path, the one that still asks the server.
  ASSERT_TRUE(kept(patient_portal_cache::healthRecord));

  // Another run, offline: the kept copy answers without asking the server.
  server.clearReceived();
  // The log was emptied just before this, so the empty check below covers the offline load alone.
  setOffline(true);
  await(makePortal().loadMyHealthRecord());
  EXPECT_TRUE(server.received().isEmpty());
  ASSERT_TRUE(portal->state().healthRecord);
  const MyHealthRecord& record = *portal->state().healthRecord;
  ASSERT_EQ(record.appointments.size(), 2u);
  // The first row has id 5 and appointment_id 9, and the explicit appointment_id wins.
  EXPECT_EQ(record.appointments[0].appointmentId, 9);
  // The second row carries no appointment_id, so its own id, 6, takes that place.
  EXPECT_EQ(record.appointments[1].appointmentId, 6);
  EXPECT_EQ(record.prescriptions.size(), 1u);
  ASSERT_EQ(record.labResults.size(), 1u);
  EXPECT_EQ(record.labResults[0].reportFile, u"https://f/x.pdf"_s);
  EXPECT_EQ(record.radiologyReports.size(), 1u);
}

// Being offline skips the request only when there is a copy to show. With nothing kept the server
// is still asked once, and its 503 must leave the record unset, not turn it into an empty one.
TEST_F(PatientPortalNotifierTest, OfflineWithoutAKeptRecordStillAsksAndAFailureKeepsNone) {
  setOffline(true);
  server.once("GET", u"/api/patient/my-health-record/"_s, Reply::error(503, u"down"_s));
  // Collects the loading flag from each state change. The connection is made before the load
  // starts, so the first change is caught too.
  std::vector<bool> loading;
  QObject::connect(&makePortal(), &PatientPortalNotifier::stateChanged,
                   [&](const PatientPortalState& s) { loading.push_back(s.isLoading); });
  await(portal->loadMyHealthRecord());
  EXPECT_EQ(server.received("GET", u"/api/patient/my-health-record/"_s).size(), 1);
  EXPECT_FALSE(portal->state().healthRecord);
  // Exactly two changes: loading goes on, then off again even though the read failed. A missing
  // second entry would mean a screen that shows its spinner for good.
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));
}

// Spoils one value and adds two bad rows to a copy of the shared record. The load must still
// succeed with the good parts.
TEST_F(PatientPortalNotifierTest, ARowThatDoesNotReadIsLeftOutNotTheRecord) {
  ServerJson record = kRecord;
  record["unpaid_balance"] = "a lot";
  // A number where the status should be text makes the whole row unreadable: three appointments
  // are sent and two remain.
  record["appointments"].push_back({{"id", 7}, {"status", 12}});
  record["prescriptions"].push_back("not a map");
  server.once("GET", u"/api/patient/my-health-record/"_s, Reply::success(record));
  await(makePortal().loadMyHealthRecord());
  ASSERT_TRUE(portal->state().healthRecord);
  // An amount that does not parse becomes the default Money and does not cost the patient the rest
  // of the record.
  EXPECT_EQ(portal->state().healthRecord->unpaidBalance, Money());
  EXPECT_EQ(portal->state().healthRecord->appointments.size(), 2u);
  EXPECT_EQ(portal->state().healthRecord->prescriptions.size(), 1u);
}

// Four rows, each odd in its own way, are read once from the server. The resulting list is then
// expected unchanged after a failed read and after an offline one.
TEST_F(PatientPortalNotifierTest, DoctorsAreKeptAndReadLenientlyAndOfflineAnswersTheKeptList) {
  const ServerJson doctors = ServerJson::array(
      {{{"id", "12"}, {"full_name", "Samir"}, {"specialization", "internal_medicine"}},
       {{"id", "x"}, {"full_name_ar", "لينا"}},
       {{"id", 3}},
       {{"id", 4}, {"profile_picture", 5}}});
  server.once("GET", u"/api/catalog/network-doctors/"_s, Reply::success(doctors));
  await(makePortal().fetchDoctors());
  // The text id "12" reads as 12, while "x" falls back to 0. With no full_name the Arabic name is
  // used, and with neither the name is Unknown. A missing specialization becomes General. The
  // fourth row is dropped because its profile_picture is a number, so four rows give three
  // doctors.
  const std::vector<BookingDoctor> expected{{12, u"Samir"_s, u"internal_medicine"_s},
                                            {0, u"لينا"_s, u"General"_s},
                                            {3, u"Unknown"_s, u"General"_s}};
  EXPECT_EQ(portal->state().doctors, expected);
  EXPECT_FALSE(portal->state().isLoadingDoctors);

  // A failed read and an offline one both answer the kept list.
  server.once("GET", u"/api/catalog/network-doctors/"_s, Reply::error(500, u"x"_s));
  // A new notifier starts without a list in memory, so a match after the 500 shows that the stored
  // list was read.
  await(makePortal().fetchDoctors());
  EXPECT_EQ(portal->state().doctors, expected);
  setOffline(true);
  server.clearReceived();
  await(makePortal().fetchDoctors());
  EXPECT_EQ(portal->state().doctors, expected);
  EXPECT_TRUE(server.received().isEmpty());
}

// Separates an answer that says there are no free times from having no usable answer. The first is
// shown as it is, the second is replaced by the standard times.
TEST_F(PatientPortalNotifierTest, FreeTimesAndTheirStandardStandIns) {
  const QString path = u"/api/appointments/slots/7/2027-01-04/"_s;
  // The position in this table is also the index into the expected lists below, so the two must be
  // kept in the same order.
  const std::pair<const char*, Reply> cases[] = {
      {"server times", Reply::success(ServerJson::array({"16:30", "17:15"}))},
      {"empty list stays empty", Reply::success(ServerJson::array())},
      {"no data", Reply::json(200, {{"status", "success"}})},
      {"failure", Reply::error(500, u"x"_s)},
  };
  // An empty server list stays empty because the doctor has no free time that day. Filling in
  // standard times there would offer times that do not exist.
  const std::vector<QStringList> expected{
      {u"16:30"_s, u"17:15"_s}, {}, standardBookingTimes(), standardBookingTimes()};
  // One notifier serves the four cases, so each result also has to replace the one before it: the
  // empty list must clear 16:30 and 17:15, and the next case must fill the list again.
  PatientPortalNotifier& n = makePortal();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    server.once("GET", path, cases[i].second);
    await(n.fetchSlots(7, u"2027-01-04"_s));
    EXPECT_EQ(n.state().availableSlots, expected[i]);
  }
  EXPECT_EQ(standardBookingTimes().size(), 12);

  setOffline(true);
  server.clearReceived();
  await(n.fetchSlots(7, u"2027-01-04"_s));
  EXPECT_EQ(n.state().availableSlots, standardBookingTimes());
  EXPECT_TRUE(server.received().isEmpty());
}

// Covers a patient who changes doctor while the first doctor's times are still on their way.
TEST_F(PatientPortalNotifierTest, AnOlderFreeTimesReplyDoesNotReplaceANewerOne) {
  server.once("GET", u"/api/appointments/slots/1/2027-01-04/"_s,
              Reply::success(ServerJson::array({"09:00"})).after(std::chrono::milliseconds(300)));
  server.once("GET", u"/api/appointments/slots/2/2027-01-04/"_s,
              Reply::success(ServerJson::array({"18:00"})));
  PatientPortalNotifier& n = makePortal();
  // Started but not awaited, so both requests are under way together. The reply to this one is
  // held back for 300 ms and arrives last.
  auto older = n.fetchSlots(1, u"2027-01-04"_s);
  await(n.fetchSlots(2, u"2027-01-04"_s));
  // The late reply has to be waited for before the check. Otherwise the test would end before
  // 09:00 had its chance to overwrite 18:00.
  await(std::move(older));
  EXPECT_EQ(n.state().availableSlots, QStringList{u"18:00"_s});
}

// Runs four outcomes on one notifier: posted, refused within a 200, refused with a 400, and
// unanswered. The message and error of one upload must therefore not linger into the next.
TEST_F(PatientPortalNotifierTest, UploadOutcomes) {
  const QString file = localFile(u"cbc.pdf"_s);
  PatientPortalNotifier& n = makePortal();

  // Posted: the success text, and the record is loaded again before the end.
  server.once("POST", u"/api/patients/upload-external/"_s, Reply::success({{"id", 1}}));
  // Scripted ahead of the upload because the notifier reloads the record itself after a successful
  // post.
  server.once("GET", u"/api/patient/my-health-record/"_s, Reply::success(kRecord));
  EXPECT_TRUE(await(n.uploadExternalReport(u" 5.4 "_s, u"lab"_s, file, u" CBC "_s)));
  EXPECT_EQ(n.state().message, u"Report uploaded and linked to your EMR successfully!"_s);
  // This notifier never loaded a record on its own, so having one here proves that the reload
  // finished before the upload's result was given.
  EXPECT_TRUE(n.state().healthRecord);
  ASSERT_EQ(uploads().size(), 1);
  const QByteArray body = uploads()[0].body;
  EXPECT_TRUE(body.contains("name=\"report_file\"; filename=\"cbc.pdf\""));
  // The blank line separates a form part's header from its value, so this checks the exact value:
  // " 5.4 " is sent as 5.4, without its spaces.
  EXPECT_TRUE(body.contains("name=\"result_value\"\r\n\r\n5.4\r\n"));
  EXPECT_TRUE(body.contains("name=\"custom_name\"\r\n\r\nCBC\r\n"));
  // The value goes under one name only, depending on the kind of report: result_value for lab,
  // radiologist_notes for radiology.
  EXPECT_FALSE(body.contains("radiologist_notes"));
  EXPECT_TRUE(outbox->writes.empty());

  // Refused inside a 200 reply: nothing queued, no message, the server's word.
  server.once("POST", u"/api/patients/upload-external/"_s,
              Reply::json(200, {{"status", "error"}, {"message", "File too large."}}));
  // False means the report was neither posted nor queued. Queuing a refused report would only send
  // it again to be refused again.
  EXPECT_FALSE(await(n.uploadExternalReport({}, u"radiology"_s, file, u"MRI"_s)));
  // The success text of the first upload must be gone, or a refusal would be shown next to it.
  EXPECT_FALSE(n.state().message);
  EXPECT_EQ(n.state().uploadError, u"File too large."_s);
  EXPECT_FALSE(n.state().isUploading);
  EXPECT_TRUE(outbox->writes.empty());
  // The first upload did carry result_value, so the last request is the one to look at.
  EXPECT_FALSE(uploads().last().body.contains("result_value"));

  // A 4xx is refused as well.
  server.once("POST", u"/api/patients/upload-external/"_s, Reply::error(400, u"Bad name."_s));
  EXPECT_FALSE(await(n.uploadExternalReport({}, u"lab"_s, file, u"x"_s)));
  EXPECT_EQ(n.state().uploadError, u"Bad name."_s);
  EXPECT_TRUE(outbox->writes.empty());

  // No answer: queued with the file, told as queued.
  // (Every attempt: the network stack sends once more on a closed connection.)
  server.on("POST", u"/api/patients/upload-external/"_s, Reply::drop());
  // A dropped connection is not a refusal. The report is kept in the outbox, which counts as
  // success, but the message says queued and not uploaded.
  EXPECT_TRUE(await(n.uploadExternalReport(u"ok"_s, u"lab"_s, file, u"CBC"_s)));
  EXPECT_EQ(n.state().message, u"Report saved offline and queued."_s);
  // The streamed text is evaluated only when the check fails, which is when there is an error to
  // read, so the dereference does not meet an empty optional.
  EXPECT_FALSE(n.state().uploadError) << n.state().uploadError->toStdString();
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].files, (FormFiles{{u"report_file"_s, file}}));
}

// Queues a radiology report with a file and a lab result without one, then checks the two outbox
// entries field by field.
TEST_F(PatientPortalNotifierTest, OfflineUploadIsQueuedAtClinicalPriorityWithItsFileOnlyWhenGiven) {
  setOffline(true);
  const QString file = localFile(u"scan.png"_s);
  PatientPortalNotifier& n = makePortal();
  EXPECT_TRUE(await(n.uploadExternalReport(u"clear"_s, u"radiology"_s, file, u"Chest"_s)));
  EXPECT_EQ(n.state().message, u"Report saved offline. Will sync when connected."_s);
  EXPECT_TRUE(await(n.uploadExternalReport(u"4.1"_s, u"lab"_s, std::nullopt, u"K+"_s)));
  EXPECT_TRUE(server.received().isEmpty());
  ASSERT_EQ(outbox->writes.size(), 2u);
  // What both entries share: the same endpoint, method and priority, and an offline_id that is not
  // empty.
  for (const test::RecordingOutbox::Write& w : outbox->writes) {
    EXPECT_EQ(w.endpoint, u"patients/upload-external/"_s);
    EXPECT_EQ(w.method, u"POST"_s);
    EXPECT_EQ(w.priority, 90);
    EXPECT_FALSE(textOr(w.payload, "offline_id").isEmpty());
  }
  EXPECT_TRUE(outbox->writes[0].multipart);
  EXPECT_EQ(outbox->writes[0].files, (FormFiles{{u"report_file"_s, file}}));
  // The same argument lands under a different name in each entry: "clear" as radiologist_notes for
  // radiology, "4.1" as result_value for lab, and the other name is left out.
  EXPECT_EQ(textOr(outbox->writes[0].payload, "radiologist_notes"), u"clear"_s);
  EXPECT_FALSE(has(outbox->writes[0].payload, "result_value"));
  // Without a chosen file the entry lists none, not a report_file with an empty path.
  EXPECT_TRUE(outbox->writes[1].files.empty());
  EXPECT_EQ(textOr(outbox->writes[1].payload, "result_value"), u"4.1"_s);
  EXPECT_FALSE(has(outbox->writes[1].payload, "radiologist_notes"));

  // An outbox that keeps nothing: false, never told as saved.
  outbox->fails = true;
  // The two earlier uploads left a saved message behind. When the outbox cannot keep this one,
  // that message must give way to an error and the uploading flag must still be cleared.
  EXPECT_FALSE(await(n.uploadExternalReport({}, u"lab"_s, file, u"CBC"_s)));
  EXPECT_FALSE(n.state().message);
  EXPECT_TRUE(n.state().uploadError);
  EXPECT_FALSE(n.state().isUploading);
}

}  // namespace
}  // namespace hc
