// The development server's endpoints and demo records of the front desk (the
// reception area): the day's live queue, the pending collection tasks, check-in,
// the doctors catalogue, bookings (also booked and paid in one step), the
// patient-portal credential reset, vitals taken at the desk, the follow-up
// actions (call outcome, messaging template, new date, no-show), the queue
// row's fast track and fast check-in, the quick patient update, the
// insurance check and the printed medical report.
//
// The queue is the demo clinic's day that the doctors see (areas/practice_day.h):
// a check-in, a status change or a booking at the desk shows in the doctor's
// worklist and the other way round. Status changes are served by the practice's
// file; the till's shift by finance's.

#include "areas/areas.h"
#include "areas/practice_day.h"
#include "dev_server.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTime>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;
using Params = DevServer::RouteParams;

// The one consultation fee of the desk: pendingTasks asks for it and fastCheckinCollect reports it
// as collected, whatever the doctor's role. The fees in catalogDoctors are written separately by
// role.
constexpr double kDeskVisitFee = 5000.0;

// Compares exactly, in upper case. A role added here gets its name shown and joins the catalogue,
// where catalogDoctors gives it the general practice values unless it gets a case of its own.
bool isDoctorRole(const QString& role) {
  return role == QLatin1String("DOCTOR") || role == QLatin1String("SURGEON") ||
         role == QLatin1String("DENTIST");
}

// The demo doctor's user id: the one every demo visit is booked with.
long long demoDoctorId(const DevServer& server) {
  // The first user with the plain doctor role counts; surgeons and dentists are passed over.
  // Without any such user the id is 1, so visits still have a doctor id.
  for (const DemoUser& u : server.users()) {
    if (u.role == QLatin1String("DOCTOR")) return u.id;
  }
  return 1;
}

// The text "Doctor" is also the sign for "no such doctor": book and bookAndCollect compare the
// result with it to refuse an unknown id. Changing the fallback text here means changing both of
// those checks.
QString doctorNameOf(const DevServer& server, long long doctorId) {
  for (const DemoUser& u : server.users()) {
    if (u.id == doctorId && isDoctorRole(u.role)) {
      return QString::fromStdString(u.profile.value("full_name", "Doctor"));
    }
  }
  return QStringLiteral("Doctor");
}

// A doctor id of 0 means that none was set, and the visit then belongs to the demo doctor.
long long visitDoctor(const DevServer& server, const DemoVisit& v) {
  return v.doctorId ? v.doctorId : demoDoctorId(server);
}

// Completes the practice's visitRow with what the desk needs. Visits store their day as an offset
// from today, so the date is worked out anew for each row: an offset of 2 is shown as the day
// after tomorrow.
ServerJson deskRow(const DevServer& server, const DemoVisit& v) {
  const long long doctor = visitDoctor(server, v);
  const QDate day = QDate::currentDate().addDays(v.dayOffset);
  ServerJson row = visitRow(v, day, doctorNameOf(server, doctor));
  row["doctor_id"] = doctor;
  // Set only when there is a complaint; otherwise the row stays as visitRow made it.
  if (!v.chiefComplaint.empty()) row["chief_complaint"] = v.chiefComplaint;
  return row;
}

// Answers today's visits in two lists, those with a doctor now and those still to be seen. Both
// keep the order of the records, which is what toggleVip relies on to bring a patient forward.
Reply liveQueue(const DevServer& server, const PracticeRecords& records,
                const ReceivedRequest& request) {
  const QString filter = request.queryItem(QStringLiteral("doctor_id"));
  bool filtered = false;
  long long doctor = 0;
  if (!filter.isEmpty()) {
    // The parse result also serves as the switch for the filter: an empty parameter leaves it
    // false and shows each doctor's visits, while text that is not a number is refused instead of
    // being taken as doctor 0.
    doctor = filter.toLongLong(&filtered);
    if (!filtered) return Reply::error(400, QStringLiteral("Invalid doctor_id."));
  }
  ServerJson current = ServerJson::array();
  ServerJson waiting = ServerJson::array();
  long long total = 0;
  for (const DemoVisit& v : records.visits) {
    // The doctor is compared through visitDoctor, so a visit with no doctor set is found under the
    // demo doctor's id.
    if (v.dayOffset != 0 || (filtered && visitDoctor(server, v) != doctor)) continue;
    // Counted before the status is looked at, so completed and cancelled visits are included and
    // the total can be larger than both lists together.
    ++total;
    if (v.status == "with_doctor") current.push_back(deskRow(server, v));
    // A scheduled visit is listed as waiting too, so the desk sees patients who are expected but
    // have not checked in; the row's status tells them apart.
    if (v.status == "waiting" || v.status == "scheduled") waiting.push_back(deskRow(server, v));
  }
  return Reply::success({{"current", current}, {"waiting", waiting}, {"total", total}});
}

// One task per visit of today that has come in and not paid yet.
ServerJson pendingTasks(const DevServer& server, const PracticeRecords& records) {
  ServerJson tasks = ServerJson::array();
  for (const DemoVisit& v : records.visits) {
    // A visit drops off the list once it is paid. Completed visits stay on it, since the fee can
    // still be owed after the patient has seen the doctor.
    if (v.dayOffset != 0 || v.paid || v.status == "scheduled" || v.status == "cancelled" ||
        v.status == "no_show")
      continue;
    const std::string reason = v.chiefComplaint.empty() ? "كشف عام" : v.chiefComplaint;
    // The task's id is the visit's id, which is how resolveTask finds the visit from the task
    // number in its path. There is no separate store of tasks: the list is worked out from the
    // visits on each request.
    tasks.push_back({{"id", v.id},
                     {"appointment_id", v.id},
                     {"patient_name", v.patient.value("full_name", "")},
                     {"task_type", "consultation_fee"},
                     {"doctor_name", doctorNameOf(server, visitDoctor(server, v)).toStdString()},
                     {"description", "رسوم الكشف: " + reason},
                     {"expected_amount", kDeskVisitFee}});
  }
  return tasks;
}

// Moves a scheduled visit into the waiting state and returns the queue number it was given when
// booked; checking in assigns no new number.
Reply checkIn(PracticeRecords& records, long long id) {
  for (DemoVisit& v : records.visits) {
    if (v.id != id) continue;
    if (v.status == "cancelled" || v.status == "completed")
      return Reply::error(400, QStringLiteral("This visit can no longer be checked in."));
    // Only a scheduled visit changes. Repeating the check-in of a waiting patient, or of one
    // already with the doctor, succeeds and does not set the visit back.
    if (v.status == "scheduled") v.status = "waiting";
    return Reply::success({{"queue_number", v.queueNumber}, {"appointment_id", id}},
                          QStringLiteral("Patient checked in."));
  }
  return Reply::error(404, QStringLiteral("Appointment not found."));
}

// The doctors, the demo doctor (whose day the visits are) first.
ServerJson catalogDoctors(const DevServer& server) {
  ServerJson doctors = ServerJson::array();
  std::vector<const DemoUser*> ordered;
  for (const DemoUser& u : server.users()) {
    if (isDoctorRole(u.role)) ordered.push_back(&u);
  }
  const long long first = demoDoctorId(server);
  // The stable form keeps the remaining doctors in the order of the user list; a plain partition
  // could shuffle them.
  std::stable_partition(ordered.begin(), ordered.end(),
                        [first](const DemoUser* u) { return u->id == first; });
  for (const DemoUser* user : ordered) {
    const DemoUser& u = *user;
    // Specialty, its Arabic name and the fee are all chosen by role: a surgeon gets 8000, a
    // dentist 6000 and the plain doctor 5000. The three choices must be extended together for a
    // new role.
    doctors.push_back({{"id", u.id},
                       {"full_name", u.profile.value("full_name", "")},
                       {"profile_picture", ""},
                       {"specialty", u.role == QLatin1String("SURGEON")   ? "surgery"
                                     : u.role == QLatin1String("DENTIST") ? "dentistry"
                                                                          : "general_practice"},
                       {"specialization", u.role == QLatin1String("SURGEON") ? "جراحة عامة"
                                          : u.role == QLatin1String("DENTIST") ? "طب الأسنان"
                                                                               : "طب عام"},
                       {"consultation_fee", u.role == QLatin1String("SURGEON")   ? 8000
                                            : u.role == QLatin1String("DENTIST") ? 6000
                                                                                 : 5000}});
  }
  return doctors;
}

// Reads a field that clients may send as text or as a number: a doctor id of 7 and one of "7" both
// give "7". Null, true or false, lists, objects and a missing key all give the empty text, which
// callers treat as not given. The body has to be an object, because value() throws on other JSON
// types; book and followUp test for that first.
std::string textIn(const ServerJson& body, const char* key) {
  const ServerJson value = body.value(key, ServerJson());
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return {};
}

// A booking posted directly or pushed from an outbox: one visit per
// "offline_id", whichever arrives first.
Reply book(const DevServer& server, PracticeRecords& records, const ServerJson& body) {
  if (!body.is_object()) return Reply::error(400, QStringLiteral("A booking is a JSON object."));
  const std::string offlineId = textIn(body, "offline_id");
  const QDate today = QDate::currentDate();
  const std::string dateText = textIn(body, "date");
  // A missing date means today, while one that is present must be in ISO form, such as 2030-05-01;
  // other text gives an invalid date and a 400.
  const QDate date =
      dateText.empty() ? today : QDate::fromString(QString::fromStdString(dateText), Qt::ISODate);
  if (!date.isValid()) return Reply::error(400, QStringLiteral("Invalid date."));
  if (date < today)
    return Reply::error(400, QStringLiteral("A visit cannot be booked in the past."));
  const std::string time = textIn(body, "time");
  // Keeps hours and minutes only, so "14:30:00" becomes "14:30". Without a time the visit gets the
  // nine o'clock slot.
  const std::string slot = time.empty() ? "09:00" : time.substr(0, 5);
  // Not negative, because past dates were refused above; today is 0 and tomorrow 1.
  const int dayOffset = static_cast<int>(today.daysTo(date));

  // A booking sent again with a known offline id gets the visit that already exists, with success
  // and no second record, so a client may repeat a push whose answer it lost. The search must come
  // before the new visit is added. Bookings without such an id are never matched with one another.
  for (const DemoVisit& v : records.visits) {
    if (!offlineId.empty() && v.offlineId == offlineId) return Reply::success(deskRow(server, v));
  }
  long long doctor = demoDoctorId(server);
  if (const std::string given = textIn(body, "doctor_id"); !given.empty()) {
    // Text that is not a number reads as 0, which the check below treats like any other id without
    // a doctor behind it.
    doctor = QString::fromStdString(given).toLongLong();
    // The name alone does not decide: the demo doctor's id is accepted even when no user carries
    // it, which is the case when demoDoctorId falls back to 1.
    if (doctorNameOf(server, doctor) == QLatin1String("Doctor") && doctor != demoDoctorId(server))
      return Reply::error(400, QStringLiteral("Unknown doctor."));
  }
  // One pass finds both maxima. The id must be unique over all days, but the queue number runs per
  // day: if the booked day's highest number is 4, the new visit gets 5. Taking the maximum instead
  // of a count holds even when the numbers have gaps.
  long long nextId = 0;
  int queueNumber = 0;
  for (const DemoVisit& v : records.visits) {
    nextId = std::max(nextId, v.id);
    if (v.dayOffset == dayOffset) queueNumber = std::max(queueNumber, v.queueNumber);
  }
  std::string patientId = textIn(body, "patient_id");
  // A patient not yet known to the server is identified by the booking's offline id, so the visit
  // still has an id by which other requests can find it, unless that is empty too.
  if (patientId.empty()) patientId = offlineId;
  std::string name = textIn(body, "patient_name");
  if (name.empty()) name = "Walk-in Patient";
  // A new booking is scheduled and unpaid, so it shows in the queue's waiting list if it is for
  // today, but makes no collection task until the patient has checked in.
  DemoVisit visit{.id = nextId + 1,
                  .dayOffset = dayOffset,
                  .queueNumber = queueNumber + 1,
                  .timeSlot = slot,
                  .status = "scheduled",
                  .patient = {{"patient_id", patientId},
                              {"full_name", name},
                              {"phone", textIn(body, "patient_phone")},
                              {"gender", "U"}},
                  .vitals = ServerJson::object(),
                  .paid = false,
                  .doctorId = doctor,
                  .offlineId = offlineId,
                  .chiefComplaint = textIn(body, "chief_complaint")};
  records.visits.push_back(visit);
  return Reply::success(deskRow(server, visit), QStringLiteral("Appointment booked."));
}

// A visit booked and paid at the desk in one step: today's queue, the
// money in the till and the receipt to print.
// The patients that desks registered (pushed from their outboxes), by id.
using DeskPatients = std::map<std::string, ServerJson>;

// Differs from book in what it leaves behind: the visit is for today, already waiting and already
// paid, so it enters the queue without a check-in and never appears among the pending tasks. The
// patient must be known by id, and the doctor must be named.
Reply bookAndCollect(const DevServer& server, PracticeRecords& records,
                     const DeskPatients& registered, const ServerJson& body) {
  if (!body.is_object()) return Reply::error(400, QStringLiteral("A booking is a JSON object."));
  const std::string patientId = textIn(body, "patient_id");
  if (patientId.empty()) return Reply::error(400, QStringLiteral("اختر المريض أولاً من البحث."));
  // Takes only a whole JSON number, while book also reads the id from text.
  const ServerJson doctorValue = body.value("doctor_id", ServerJson());
  if (!doctorValue.is_number_integer())
    return Reply::error(400, QStringLiteral("A doctor is required."));
  const long long doctor = doctorValue.get<long long>();
  if (doctorNameOf(server, doctor) == QLatin1String("Doctor") && doctor != demoDoctorId(server))
    return Reply::error(400, QStringLiteral("Unknown doctor."));
  // The name is looked for in three places, each later one replacing the earlier: this default,
  // the desk's registration, then the patient's visits.
  std::string name = "Walk-in Patient";
  std::string phone;
  if (const auto known = registered.find(patientId); known != registered.end()) {
    name = known->second.value("full_name", name);
    phone = known->second.value("phone", "");
  }
  // The loop does not stop at the first match, so the last visit of the patient in record order
  // supplies the name and phone. This works for patients that were never registered at a desk.
  for (const DemoVisit& v : records.visits) {
    if (v.patient.value("patient_id", "") == patientId) {
      name = v.patient.value("full_name", name);
      phone = v.patient.value("phone", "");
    }
  }
  long long nextId = 0;
  int queueNumber = 0;
  for (const DemoVisit& v : records.visits) {
    nextId = std::max(nextId, v.id);
    if (v.dayOffset == 0) queueNumber = std::max(queueNumber, v.queueNumber);
  }
  // The id and queue number follow the same rule as in book. The slot is the present time, since
  // the patient is at the desk, and the empty offline id keeps this visit out of book's search for
  // repeated bookings.
  DemoVisit visit{.id = nextId + 1,
                  .dayOffset = 0,
                  .queueNumber = queueNumber + 1,
                  .timeSlot = QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString(),
                  .status = "waiting",
                  .patient = {{"patient_id", patientId},
                              {"full_name", name},
                              {"phone", phone},
                              {"gender", "U"}},
                  .vitals = ServerJson::object(),
                  .paid = true,
                  .doctorId = doctor,
                  .offlineId = {},
                  .chiefComplaint = textIn(body, "chief_complaint")};
  records.visits.push_back(visit);
  const std::string date = QDate::currentDate().toString(Qt::ISODate).toStdString();
  // The receipt number is made from the visit id, so visit 12 prints as REC-12 and no separate
  // counter is needed.
  return Reply::success({{"appointment_id", visit.id},
                         {"queue_number", visit.queueNumber},
                         {"receipt",
                          {{"clinic_name", "مركز الشفاء الطبي"},
                           {"receipt_number", "REC-" + std::to_string(visit.id)},
                           {"date", date}}}},
                        QStringLiteral("Visit booked and collected."));
}

// Finds the patient through the visits, so one who is registered but has no visit yet gets a 404.
// The records are const here: the PIN is not stored on them and goes out only in the reply, both
// by itself and inside the message link.
Reply resetPortalPassword(const PracticeRecords& records, const QString& patientId,
                          const ServerJson& body) {
  std::optional<ServerJson> patient;
  for (const DemoVisit& v : records.visits) {
    if (v.patient.value("patient_id", "") == patientId.toStdString()) patient = v.patient;
  }
  if (!patient) return Reply::error(404, QStringLiteral("Patient not found."));
  std::string pin = body.is_object() ? textIn(body, "new_password") : std::string();
  if (pin.empty()) {
    // The bound is exclusive, so the draw is 0 to 899999 and the sum 100000 to 999999: always six
    // digits, with no leading zero to lose.
    pin = std::to_string(100000 + QRandomGenerator::global()->bounded(900000));
  }
  const QString text = QStringLiteral("Your patient portal login: %1 / PIN %2")
                           .arg(patientId, QString::fromStdString(pin));
  // The chat link takes the number in international form without the plus sign.
  const QString phone = QString::fromStdString(patient->value("phone", "")).remove(u'+');
  // Both values go in through one arg call, which fills the places in a single pass; the percent
  // signs of the encoded text are therefore not mistaken for further places. The encoding keeps
  // spaces and Arabic letters intact in the link.
  const QString link = QStringLiteral("https://wa.me/%1?text=%2")
                           .arg(phone, QString::fromLatin1(QUrl::toPercentEncoding(text)));
  return Reply::success({{"wa_url", link.toStdString()}, {"pin", pin}},
                        QStringLiteral("Portal credentials reset."));
}

// Gives the visit named by the path's id, or null both for an id that is not a number and for an
// unknown one, so callers need a single test for their 404. The pointer leads into the records
// themselves: changes through it are kept, but it must not be used after visits are added or
// reordered.
DemoVisit* visitOf(PracticeRecords& records, const Params& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  if (!ok) return nullptr;
  for (DemoVisit& v : records.visits) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

// One group of vitals taken at the desk: each value kept on the visit as
// "vitals_<key>" (a whole number, else a number, when it reads as one), so
// the doctor's day and the desk's queue show it; an empty value clears the
// stored one.
Reply saveVitals(PracticeRecords& records, const Params& params, const ServerJson& body) {
  DemoVisit* visit = visitOf(records, params);
  if (!visit) return Reply::error(404, QStringLiteral("Appointment not found."));
  // The key only has to be present; its value is not examined and not stored.
  if (!body.is_object() || !body.contains("module_type"))
    return Reply::error(400, QStringLiteral("module_type is required."));
  // Erasing a key below needs an object, so a visit whose vitals are still null or of another type
  // gets an empty one first.
  if (!visit->vitals.is_object()) visit->vitals = ServerJson::object();
  for (const auto& [key, value] : body.items()) {
    if (key == "module_type") continue;
    // The kind of glucose reading is a label and not a measurement, so it keeps its plain key and,
    // further down, stays text even if it looks like a number.
    const std::string name = key == "glucose_type" ? key : "vitals_" + key;
    const QString text =
        QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
    bool whole = false;
    const long long count = text.toLongLong(&whole);
    bool number = false;
    // A decimal comma is accepted: "37,5" is stored as 37.5. The replacement is made on a copy, so
    // text that turns out not to be a number is kept as it was typed.
    const double figure = QString(text).replace(u',', u'.').toDouble(&number);
    if (text.isEmpty()) {
      // Keys that are not in the body are left alone, so saving one group does not disturb the
      // others; clearing takes an explicit empty value.
      visit->vitals.erase(name);
    } else if (whole && key != "glucose_type") {
      // Whole numbers are tried first because they would also read as fractions. "80" is stored as
      // 80, "36.6" as 36.6, and "120/80" is neither and stays text.
      visit->vitals[name] = count;
    } else if (number && key != "glucose_type") {
      visit->vitals[name] = figure;
    } else {
      visit->vitals[name] = text.toStdString();
    }
  }
  return Reply::success(nullptr, QStringLiteral("Vitals saved to the chart."));
}

// The chat link of a follow-up message to the visit's patient.
std::string followUpLink(const DemoVisit& v, const QString& text) {
  const QString phone = QString::fromStdString(v.patient.value("phone", "")).remove(u'+');
  return QStringLiteral("https://wa.me/%1?text=%2")
      .arg(phone, QString::fromLatin1(QUrl::toPercentEncoding(text)))
      .toStdString();
}

// The follow-up actions of the desk's sheet: a call's outcome (a patient who
// cancels cancels the visit), a messaging template, a new date and time, or a
// no-show (the visit leaves the day's queue).
Reply followUp(PracticeRecords& records, const Params& params, const ServerJson& body) {
  DemoVisit* visit = visitOf(records, params);
  if (!visit) return Reply::error(404, QStringLiteral("Appointment not found."));
  if (!body.is_object()) return Reply::error(400, QStringLiteral("A follow-up is a JSON object."));
  const std::string action = textIn(body, "action");
  const QString name = QString::fromStdString(visit->patient.value("full_name", ""));
  if (action == "call_log") {
    const std::string outcome = textIn(body, "outcome");
    // This is the one outcome that changes the visit; any other is acknowledged and leaves the
    // status as it was.
    if (outcome == "cancelled_by_patient") visit->status = "cancelled";
    return Reply::success(nullptr, QStringLiteral("Call outcome logged."));
  }
  if (action == "whatsapp_outreach") {
    // An unknown or missing template type falls through to the reminder of today's visit. Each
    // text has one place for the patient's name, filled when the link is built.
    const std::string kind = textIn(body, "template_type");
    const QString text =
        kind == "missed_noshow" ? QStringLiteral("نفتقدك يا %1، نرجو التواصل لحجز موعد جديد.")
        : kind == "reschedule_offer"
            ? QStringLiteral("مرحباً %1، هل تود تعديل موعدك؟ ردّ علينا بالوقت المناسب.")
            : QStringLiteral("تذكير: موعدك اليوم في العيادة يا %1.");
    return Reply::success({{"wa_url", followUpLink(*visit, text.arg(name))}},
                          QStringLiteral("WhatsApp message ready."));
  }
  if (action == "reschedule") {
    const QDate today = QDate::currentDate();
    const QDate date =
        QDate::fromString(QString::fromStdString(textIn(body, "new_date")), Qt::ISODate);
    const QTime time =
        QTime::fromString(QString::fromStdString(textIn(body, "new_time")), u"HH:mm");
    // Both values are required and checked before anything is written, so a refused request leaves
    // the visit on its old day and time.
    if (!date.isValid() || !time.isValid())
      return Reply::error(400, QStringLiteral("A new date and time are required."));
    if (date < today)
      return Reply::error(400, QStringLiteral("A visit cannot be moved into the past."));
    // The visit moves as the same record, keeping its id, payment and queue number. The status
    // goes back to scheduled whatever it was, so a visit marked as a no-show becomes an expected
    // one again. A date three days ahead gives an offset of 3, and the visit leaves today's queue.
    visit->dayOffset = static_cast<int>(today.daysTo(date));
    visit->timeSlot = time.toString(u"HH:mm").toStdString();
    visit->status = "scheduled";
    const QString text = QStringLiteral("تم تأجيل موعدك يا %1 إلى %2 الساعة %3.")
                             .arg(name, date.toString(Qt::ISODate), time.toString(u"HH:mm"));
    return Reply::success({{"wa_url", followUpLink(*visit, text)}},
                          QStringLiteral("Appointment rescheduled."));
  }
  if (action == "mark_no_show") {
    // This status is in neither list of liveQueue and is skipped by pendingTasks, so the visit
    // leaves both at once.
    visit->status = "no_show";
    return Reply::success(nullptr, QStringLiteral("No-show recorded."));
  }
  return Reply::error(400, QStringLiteral("Unknown follow-up action."));
}

// The fast track: a visit marked VIP moves to the front of the day's list
// (the queue and the doctor's day list visits in record order); marked again,
// it loses the mark and stays where it is.
Reply toggleVip(PracticeRecords& records, std::set<long long>& vip, const Params& params) {
  DemoVisit* visit = visitOf(records, params);
  if (!visit) return Reply::error(404, QStringLiteral("Appointment not found."));
  if (visit->status == "completed" || visit->status == "cancelled" || visit->status == "no_show")
    return Reply::error(400, QStringLiteral("This visit is no longer in the queue."));
  // The id is copied because the rotation below moves other visits through the place the pointer
  // refers to.
  const long long id = visit->id;
  // Erasing answers how many marks were removed, so one call both tests for the mark and takes it
  // away.
  if (vip.erase(id) > 0) {
    return Reply::success({{"appointment_id", id}, {"is_vip", false}},
                          QStringLiteral("VIP priority removed."));
  }
  vip.insert(id);
  const auto at = std::find_if(records.visits.begin(), records.visits.end(),
                               [id](const DemoVisit& v) { return v.id == id; });
  // Brings the one visit to the front and moves those before it back by one, their order
  // unchanged: marking C in A B C D gives C A B D. The iterator cannot be the end, since visitOf
  // found the same id. The latest marked patient stands ahead of those marked earlier, and queue
  // numbers do not change.
  std::rotate(records.visits.begin(), at, std::next(at));
  return Reply::success({{"appointment_id", id}, {"is_vip", true}},
                        QStringLiteral("Patient moved to the front of the queue."));
}

// A pending task (a visit's fee) collected at the till: the visit is paid
// and leaves the pending list.
Reply resolveTask(PracticeRecords& records, const Params& params, const ServerJson& body) {
  DemoVisit* visit = visitOf(records, params);
  if (!visit) return Reply::error(404, QStringLiteral("No pending task with this number."));
  // A second collection of the same task is refused, so two desks working from an old list cannot
  // both take the fee.
  if (visit->paid) return Reply::error(400, QStringLiteral("This bill has already been collected."));
  visit->paid = true;
  // The amount is returned as the client sent it, without being compared with the expected fee; a
  // missing one is reported as 0.
  return Reply::success({{"task_id", visit->id},
                         {"amount_collected", body.is_object()
                                                  ? body.value("amount_collected", ServerJson(0))
                                                  : ServerJson(0)}},
                        QStringLiteral("Payment collected."));
}

// Check-in and the visit's fee in one step.
Reply fastCheckinCollect(PracticeRecords& records, const Params& params) {
  // Joins what checkIn and resolveTask do for one visit, so the patient goes straight to waiting
  // without appearing among the pending tasks.
  DemoVisit* visit = visitOf(records, params);
  if (!visit) return Reply::error(404, QStringLiteral("Appointment not found."));
  if (visit->status == "completed" || visit->status == "cancelled" || visit->status == "no_show")
    return Reply::error(400, QStringLiteral("This visit can no longer be checked in."));
  // A patient already waiting or with the doctor keeps that status and only the payment is
  // recorded.
  if (visit->status == "scheduled") visit->status = "waiting";
  visit->paid = true;
  return Reply::success({{"appointment_id", visit->id},
                         {"queue_number", visit->queueNumber},
                         {"amount_collected", kDeskVisitFee}},
                        QStringLiteral("Checked in and fee collected."));
}

// The quick update of a patient's demographics and clinical alerts: every
// visit of the patient (and a desk registration) takes the new values.
Reply quickUpdatePatient(PracticeRecords& records, DeskPatients& registered,
                         const QString& patientId, const ServerJson& body) {
  if (!body.is_object()) return Reply::error(400, QStringLiteral("An update is a JSON object."));
  const std::string id = patientId.toStdString();
  const std::string name = textIn(body, "full_name");
  const std::string phone = textIn(body, "phone");
  const std::string gender = textIn(body, "gender");
  // Blank text counts as missing. The trimmed form is used for this test alone; the values are
  // stored as sent.
  if (QString::fromStdString(name).trimmed().isEmpty() ||
      QString::fromStdString(phone).trimmed().isEmpty())
    return Reply::error(400, QStringLiteral("Full name and phone are required."));
  // Bookings made at the desk carry "U" as gender, so the first quick update of such a patient has
  // to settle it.
  if (gender != "M" && gender != "F")
    return Reply::error(400, QStringLiteral("Gender must be M or F."));
  const auto apply = [&body](ServerJson& patient) {
    for (const char* key : {"full_name", "phone", "gender", "national_id", "governorate", "address",
                            "allergies", "chronic_conditions", "special_notes"}) {
      // Only the listed keys are taken over, so a request cannot change the patient's id. A key
      // that is missing keeps its old value, while one sent empty or null is stored as empty text.
      if (body.contains(key)) patient[key] = textIn(body, key);
    }
    bool whole = false;
    // The age is kept as a number, so "34" becomes 34; anything that does not read as a whole
    // number is stored as null.
    const int age = QString::fromStdString(textIn(body, "age")).toInt(&whole);
    patient["age"] = whole ? ServerJson(age) : ServerJson();
  };
  bool found = false;
  for (DemoVisit& v : records.visits) {
    // Each visit holds its own copy of the patient, so all of them must be updated, on past and
    // future days too. Otherwise the queue would show different names for one person.
    if (v.patient.value("patient_id", "") != id) continue;
    apply(v.patient);
    found = true;
  }
  // The registration is a further copy, from which bookAndCollect takes the name and phone when
  // the patient has no visit yet.
  if (const auto known = registered.find(id); known != registered.end()) {
    apply(known->second);
    found = true;
  }
  if (!found) return Reply::error(404, QStringLiteral("Patient not found."));
  return Reply::success(nullptr, QStringLiteral("Patient profile updated."));
}

// The insurance on file: an active policy for the second demo patient, an
// expired one for the third, none for the others.
Reply verifyInsurance(const QString& patientId) {
  // Expiry dates are counted from today, so the first policy stays active and the second stays
  // expired on whatever day the server runs.
  const QDate today = QDate::currentDate();
  if (patientId == QLatin1String("demo-patient-2")) {
    return Reply::success({{"company_name", "Al-Amal Insurance"},
                           {"policy_number", "POL-2026-0042"},
                           {"coverage_percentage", 80},
                           {"expiry_date", today.addYears(1).toString(Qt::ISODate).toStdString()}},
                          QStringLiteral("Policy active."));
  }
  if (patientId == QLatin1String("demo-patient-3")) {
    // An expired policy is still a successful answer; the client has to tell from "expiry_date",
    // 20 days back, that it no longer covers the visit.
    return Reply::success({{"company_name", "Yemen General Insurance"},
                           {"policy_number", "YGI-88120"},
                           {"coverage_percentage", 60},
                           {"expiry_date", today.addDays(-20).toString(Qt::ISODate).toStdString()}},
                          QStringLiteral("Policy found."));
  }
  // No policy is a normal result here: the HTTP status is 200 and only the "status" field in the
  // body says error.
  return Reply::json(200, {{"status", "error"}, {"message", "No policy on file."}});
}

// The printed medical report of a visit, as a web page.
Reply medicalReportPage(const PracticeRecords& records, const QString& idText) {
  bool ok = false;
  const long long id = idText.toLongLong(&ok);
  for (const DemoVisit& v : records.visits) {
    // If the id did not read as a number, each visit is skipped and the request ends in the 404
    // below.
    if (!ok || v.id != id) continue;
    // The patient's name can come from what a client sent, so it is escaped before it goes into
    // the page; otherwise a "<" in it would be read as markup. A value that is not a string
    // becomes empty text.
    const auto escaped = [](const ServerJson& value) {
      return QString::fromStdString(value.is_string() ? value.get<std::string>() : std::string())
          .toHtmlEscaped();
    };
    // The visit number fills both the title and the heading, because arg replaces each occurrence
    // of the lowest place. The arguments must stay in the order number, name, time slot,
    // complaint.
    const QString page = QStringLiteral(
                             "<!doctype html><html dir=\"rtl\"><head><meta charset=\"utf-8\">"
                             "<title>Medical report #%1</title></head><body>"
                             "<h1>التقرير الطبي / Medical Report #%1</h1>"
                             "<p>%2</p><p>%3</p><p>%4</p></body></html>")
                             .arg(id)
                             .arg(escaped(v.patient.value("full_name", ServerJson())))
                             .arg(QString::fromStdString(v.timeSlot).toHtmlEscaped())
                             .arg(QString::fromStdString(v.chiefComplaint).toHtmlEscaped());
    return Reply::text(200, page.toUtf8(), "text/html; charset=utf-8");
  }
  return Reply::text(404, "Visit not found.");
}

}  // namespace

// Gathers the state that the desk's handlers share and registers their routes. The records are the
// practice's own, held through a shared pointer that the handlers copy, so they live as long as
// the handlers and a change made in one request is seen by the next.
void addReceptionDemo(DevServer& server) {
  const std::shared_ptr<PracticeRecords> records = practiceRecords(server);
  // The handlers keep this plain pointer, so the server object must stay in place for as long as
  // they can be called.
  DevServer* const desk = &server;
  // Filled by the patient pushes registered at the end, read by the booking with payment and
  // changed by the quick update; all three must hold the same map. It starts empty with each
  // server.
  const auto registered = std::make_shared<DeskPatients>();

  server.serveSignedIn("GET", QStringLiteral("/api/queue/live/"),
                       [desk, records](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return liveQueue(*desk, *records, r);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/queue/tasks/"),
                       [desk, records](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(pendingTasks(*desk, *records));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/queue/tasks/:id/resolve/"),
                       [records](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         return resolveTask(*records, p, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/check-in-patient-ajax/:id/"),
                       [records](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         bool ok = false;
                         // Parsed here because checkIn takes a number, while the handlers built on
                         // visitOf read the id from the path themselves.
                         const long long id = p.at(QStringLiteral("id")).toLongLong(&ok);
                         if (!ok)
                           return Reply::error(404, QStringLiteral("Appointment not found."));
                         return checkIn(*records, id);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/catalog/doctors/"),
                       [desk](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(catalogDoctors(*desk));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/appointments/"),
                       [desk, records](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return book(*desk, *records, r.json());
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/reception/booking-and-pos/"),
      [desk, records, registered](const ReceivedRequest& r, const Params&, const DemoUser&) {
        return bookAndCollect(*desk, *records, *registered, r.json());
      });
  server.serveSignedIn("POST", QStringLiteral("/api/doctor/patient/:id/reset-password/"),
                       [records](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         // Patient ids are text, such as "demo-patient-2", so this one is passed
                         // on without being parsed; the quick update and the insurance check do
                         // the same.
                         return resetPortalPassword(*records, p.at(QStringLiteral("id")), r.json());
                       });

  server.serveSignedIn("POST", QStringLiteral("/api/appointments/:id/vitals/"),
                       [records](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         return saveVitals(*records, p, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/appointments/:id/follow-up/"),
                       [records](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         return followUp(*records, p, r.json());
                       });

  // The marks are kept beside the visits, not on them, and only toggleVip uses them. What the
  // queue shows of a mark is the changed order of the records.
  const auto vip = std::make_shared<std::set<long long>>();
  server.serveSignedIn("POST", QStringLiteral("/api/reception/appointments/:id/toggle-vip/"),
                       [records, vip](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         return toggleVip(*records, *vip, p);
                       });
  server.serveSignedIn("POST",
                       QStringLiteral("/api/reception/appointments/:id/fast-checkin-collect/"),
                       [records](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         return fastCheckinCollect(*records, p);
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/patients/:id/quick-update/"),
      [records, registered](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        return quickUpdatePatient(*records, *registered, p.at(QStringLiteral("id")), r.json());
      });
  server.serveSignedIn("GET", QStringLiteral("/api/reception/insurance/verify/:id/"),
                       [](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         return verifyInsurance(p.at(QStringLiteral("id")));
                       });
  server.serve("GET", QStringLiteral("/clinic/print/medical-report/:id/"),
               [records](const ReceivedRequest&, const Params& p) {
                 return medicalReportPage(*records, p.at(QStringLiteral("id")));
               });

  // Patients registered on a client machine arrive in a push of their own
  // kind; check-ins and bookings queued offline reach the handlers above.
  server.onPatientInsert([registered](const ServerJson& patient) {
    (*registered)[textIn(patient, "patient_id")] = patient;
  });
}

}  // namespace hc::devserver
