// Every write an area queues when the server is away, made twice against two
// fresh development servers: online on the first, and queued on the second
// (server away), then pushed by the real outbox and sync engine. The second
// server must end in the state of the first: a pushed write reaches the
// record its path names, through the same handler, and changes nothing else.
//
// The servers are compared through the reads of the write's area, with the
// instants (the servers run a moment apart) and the ledger's integrity hashes
// (which seal the instant of creation) left out.

#include "core/network/api_client_error.h"
#include "core/offline/write_outcome.h"
#include "support/cache_box_fixture.h"
#include "support/live_outbox.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The area's reads that show what its writes change.
const std::map<std::string, std::vector<QString>>& areaReads() {
  // The map is built on the first call and lives until the process ends, so the test may hold a
  // reference to one of its lists. Areas are looked up with at(): a case whose area has no entry
  // here throws std::out_of_range instead of comparing two empty states and passing.
  static const std::map<std::string, std::vector<QString>> reads = {
      {"practice", {u"doctor/appointments/today/"_s, u"doctor/referrals/"_s, u"queue/live/"_s}},
      {"clinical", {u"doctor/workspace/502/"_s, u"doctor/referrals/"_s}},
      {"reception", {u"queue/live/"_s, u"doctor/appointments/today/"_s}},
      {"acute",
       {u"hospital/er/triage/"_s, u"specialties/workspace-assessment/7/"_s,
        u"specialties/cure-certificates/demo-patient-1/"_s,
        u"specialties/protocols/demo-patient-1/"_s, u"specialties/partogram/5002/"_s,
        u"hospital/ot-board/"_s, u"hospital-stats/"_s}},
      {"inpatient", {u"hospital-stats/"_s, u"hospital/ward/1/rounds/"_s}},
      {"finance",
       {u"hospital/cashier/shifts/"_s, u"finance/expenses/"_s, u"finance/surgery-cases/"_s,
        u"finance/journal-entries/"_s, u"finance/trial-balance/"_s}},
      {"partners",
       {u"partners/aggregator/"_s, u"partners/supplier/dashboard/"_s,
        u"partners/drugs/claim-catalog/"_s, u"partners/branches/"_s, u"b2b/contracts/"_s}},
      {"lab", {u"partners/laboratory/"_s, u"partners/radiology/"_s}},
  };
  return reads;
}

// An aggregate, so the table can fill it in declaration order and leave out the last field. The
// area picks the reads to compare, the user is the one both servers are used as, and the endpoint
// is checked again in the pushed mutation, where it must come back exactly as written here.
struct ReplayCase {
  const char* area;
  const char* user;
  const char* endpoint;
  Json payload;
  // False skips only the check that the reads changed on the first server. The two servers are
  // still compared with each other.
  bool shows = true;  // false: the demo keeps nothing of it (a submission for review)
};

// One write per queued-write endpoint of every area, as its repository sends
// it (records of the demo data: visit 502, referral 71, admission 5001 ...).
std::vector<ReplayCase> replayCases() {
  // Cases do not build on one another, because the test makes a new pair of LiveOutbox objects for
  // each. That is why admission 5001 can be transferred in one case and discharged in another. The
  // position in the table decides the offline_id a case gets.
  return {
      // practice
      {"practice", "doctor", "appointments/503/status/", {{"status", "with_doctor"}}},
      {"practice",
       "doctor",
       "doctor/referrals/71/counter-report/",
       {{"counter_report", "Seen; started on beta blockers."}}},
      {"practice",
       "doctor",
       "appointments/",
       {{"patient_id", "demo-patient-3"}, {"patient_name", "Local Booking"}, {"time", "12:30"}}},
      // clinical
      {"clinical",
       "doctor",
       "doctor/workspace/502/",
       {{"appointment_id", 502},
        {"appointment_status", "completed"},
        {"chief_complaint", "Cough"},
        {"diagnosis", "Acute bronchitis"}}},
      {"clinical",
       "doctor",
       "doctor/workspace/502/add-prescription-ajax/",
       {{"rx_id", "rx-1"}, {"medication_name", "Amoxicillin 250 mg"}, {"dosage", "1x3"}}},
      {"clinical",
       "doctor",
       "doctor/workspace/502/add-lab-ajax/",
       {{"service_name", "CBC"}, {"urgency", "routine"}}},
      {"clinical",
       "doctor",
       "doctor/workspace/502/add-radiology-ajax/",
       {{"service_name", "Chest X-ray"}}},
      {"clinical",
       "doctor",
       "doctor/workspace/502/add-procedure/",
       {{"procedure_name", "ECG"}, {"price", 3500}}},
      {"clinical", "doctor", "doctor/workspace/502/add-device/", {{"device_name", "Nebuliser"}}},
      {"clinical",
       "doctor",
       "doctor/referrals/",
       {{"patient_id", "demo-patient-2"},
        {"record_id", 502},
        {"target_specialty", "cardiology"},
        {"urgency", "routine"},
        {"reason_for_referral", "Palpitations"}}},
      {"clinical",
       "doctor",
       "doctor/patient/demo-patient-2/update-alerts/",
       {{"allergies", "Sulfonamides"}, {"chronic_conditions", "Asthma"}}},
      // reception
      {"reception", "receptionist", "check-in-patient-ajax/504/", {{"is_paid", true}}},
      {"reception",
       "receptionist",
       "appointments/",
       {{"patient_name", "Desk Booking"}, {"patient_phone", "777123456"}, {"time", "13:00"}}},
      // acute
      {"acute",
       "doctor",
       "hospital/er/triage/calculate/",
       {{"patient_mode", "new"},
        {"new_patient_name", "Queued Patient"},
        {"triage_level", "yellow"},
        {"chief_complaint", "Burn"}}},
      {"acute", "doctor", "hospital/er/triage/71/admit/", {{"ward_id", 1}}},
      {"acute",
       "doctor",
       "specialties/workspace-assessment/7/",
       {{"specialty", "pulmonology"}, {"fev1_liters_measured", 2.4}}},
      {"acute",
       "doctor",
       "specialties/cure-certificates/demo-patient-1/",
       {{"disease_condition_name", "Tuberculosis"}, {"cure_classification", "cured"}}},
      {"acute",
       "doctor",
       "specialties/protocols/demo-patient-1/",
       {{"regimen_name", "FOLFOX"}, {"planned_cycles_count", 6}, {"cycle_interval_days", 14}}},
      {"acute",
       "nurse",
       "specialties/partogram/5002/",
       {{"fetal_heart_rate_bpm", 140}, {"cervical_dilatation_cm", 6}}},
      {"acute", "surgeon", "hospital/surgery/milestone/501/", {{"milestone", "incision_time"}}},
      // inpatient
      {"inpatient",
       "nurse",
       "hospital/admit/",
       {{"patient_id", "demo-patient-3"}, {"bed_id", 1}, {"admission_reason", "Sepsis"}}},
      {"inpatient",
       "nurse",
       "hospital/beds/transfer-patient/",
       {{"admission_id", 5001}, {"target_bed_id", 5}}},
      {"inpatient",
       "nurse",
       "hospital/ward/1/rounds/",
       {{"bed_id", 2}, {"systolic_bp", 120}, {"heart_rate", 80}, {"notes", "Stable"}}},
      {"inpatient", "nurse", "hospital/discharge/5001/", {{"discharge_notes", "Home care"}}},
      // finance
      {"finance", "cashier", "hospital/cashier/shifts/101/close/", {{"counted_cash", "17500.00"}}},
      {"finance",
       "accountant",
       "finance/shifts/101/reconcile/",
       {{"actual_cash_counted", "17500.00"}}},
      {"finance",
       "cashier",
       "finance/expenses/",
       {{"amount", "1200.00"}, {"description", "Printer paper"}, {"category_id", 1}}},
      {"finance",
       "accountant",
       "finance/journal-entries/",
       {{"memo", "Offline"},
        {"lines",
         {{{"account_id", 2}, {"debit_amount", 100}, {"credit_amount", 0}},
          {{"account_id", 1}, {"debit_amount", 0}, {"credit_amount", 100}}}}}},
      {"finance", "accountant", "finance/waterfall/1/settle/", Json::object()},
      // partners
      {"partners",
       "aggregator",
       "partners/aggregator/quick-book-ajax/",
       {{"patient_name", "Partner Booking"}, {"doctor", 8}, {"date", "2030-01-01"}}},
      {"partners",
       "supplier",
       "b2b/contracts/add/",
       {{"medication_id", 71}, {"contract_price", "900.00"}, {"payment_terms", "30 days"}}},
      {"partners", "supplier", "management/contract-pricing/81/toggle-ajax/", Json::object()},
      {"partners", "pharmacy", "partners/drugs/claim-ajax/71/", Json::object()},
      {"partners", "supplier", "partners/drugs/add/drug/", {{"name", "Cefixime 200 mg"}}, false},
      {"partners", "supplier", "partners/supplier/po/501/fulfill/", Json::object()},
      {"partners",
       "aggregator",
       "partners/branches/deploy/",
       {{"branch_name", "North Branch"}, {"city", "Sanaa"}}},
      // the partner laboratory and radiology units
      {"lab", "laboratory", "partners/labs/upload-ajax/41/", {{"result_summary", "Normal"}}},
      {"lab", "radiology", "partners/rads/upload-ajax/61/", {{"report_text", "No findings"}}},
  };
}

// What two servers may differ in although they hold the same records: the
// instants of their writes, and the hashes that seal them.
Json normalised(const Json& value) {
  // The two alternatives are anchored differently. A date with a time needs to match only at the
  // start, so "2030-01-01T09:30:12Z" counts with its seconds and zone. A bare time must fill the
  // whole text: "12:30" and "12:30:00" match, "12:30 follow-up" does not. A date alone, such as
  // "2030-01-01", matches neither and is compared as it stands.
  static const QRegularExpression instant(
      u"^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}|^\\d{2}:\\d{2}(:\\d{2})?$"_s);
  if (value.is_string()) {
    // The whole text is replaced, not just the part that matched. The marker still differs from
    // null, so an instant set on one server and missing on the other shows as a difference.
    return instant.match(fromStd(value.get<std::string>())).hasMatch() ? Json("<instant>") : value;
  }
  // Order is kept, so the same records listed in another order count as a different state.
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(normalised(item));
    return out;
  }
  // Keys are kept and only values are masked, so a field present on one side alone is still
  // noticed. The hash is replaced before any recursion, whatever type its value has.
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, item] : value.items())
      out[key] = key == "integrity_hash" ? Json("<hash>") : normalised(item);
    return out;
  }
  // Numbers, booleans and null pass through unchanged and must be equal on both servers.
  return value;
}

// The storage() that the test hands to both engines of a case comes from CacheBoxFixture. Because
// it is shared, queued records can outlast the engine that wrote them, which is why the outbox is
// emptied between cases.
class OutboxReplay : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  // The area's reads from `server`'s side, keyed by path.
  static Json stateOf(test::LiveOutbox& live, const std::vector<QString>& reads) {
    Json state = Json::object();
    for (const QString& path : reads) {
      // A refused read becomes part of the state instead of ending the test: a 403 is stored as
      // {"failed": 403}. Both servers must then refuse that path with the same status. Only
      // ApiClientError is treated this way; another exception leaves the function.
      try {
        state[toStd(path)] = normalised(test::await(live.client->get(path)).body);
      } catch (const ApiClientError& e) {
        state[toStd(path)] = Json{{"failed", e.status()}};
      }
    }
    return state;
  }

  // Removes all records from the box, whichever case queued them, by passing its complete key list
  // to deleteAll.
  void clearOutbox(test::LiveOutbox& live) {
    const OutboxBox box =
        test::await(live.real->engine->boxes().openOutboxBox(outbox_box::records));
    box->deleteAll(box->keys());
  }
};

// Each case runs in two halves. The first sends the write directly and keeps the resulting reads
// as the expected state; the second queues the same request, pushes it and compares its own reads
// with that state. SCOPED_TRACE adds the area and endpoint to each failure, since all cases share
// these assertions.
TEST_F(OutboxReplay, EveryQueuedWriteChangesTheServerAsItsDirectRequestDoes) {
  int n = 0;
  for (const ReplayCase& c : replayCases()) {
    SCOPED_TRACE(std::string(c.area) + " " + c.endpoint);
    const std::vector<QString>& reads = areaReads().at(c.area);
    Json payload = c.payload;
    // The id goes into a copy of the payload before the request is built, and both halves send
    // that one request. The counter follows the table, so the third case, the doctor's booking,
    // carries "replay-3" on both servers.
    payload["offline_id"] = "replay-" + std::to_string(++n);  // the same write both times
    const WriteRequest request{.endpoint = QString::fromLatin1(c.endpoint),
                               .payload = payload,
                               .check = ReplyCheck::lenient};

    test::LiveOutbox online(storage(), QString::fromLatin1(c.user));
    clearOutbox(online);  // nothing left over from a case that failed
    // Taken before the write and used only to prove that the write has a visible effect.
    const Json before = stateOf(online, reads);
    const WriteOutcome posted = test::await(sendOrQueue(online.channel(), request));
    // A failed case is recorded and skipped with continue, so the remaining cases still run. Going
    // on would be pointless here, as there would be no valid expected state to compare with.
    if (posted.status != WriteStatus::posted) {
      ADD_FAILURE() << "not posted: " << posted.message(false).toStdString();
      continue;
    }
    const Json expected = stateOf(online, reads);
    if (c.shows) {
      // Without this check, a write that the chosen reads do not show would pass the final
      // comparison without proving anything.
      EXPECT_NE(expected, before) << "the write shows in the area's reads";
    }

    test::LiveOutbox replayed(storage(), QString::fromLatin1(c.user));
    // Set before the request is made, so that sendOrQueue takes the queueing path. A posted
    // outcome here would mean the write went straight to the server, and the case would no longer
    // test the replay.
    replayed.offline = true;
    const WriteOutcome queued = test::await(sendOrQueue(replayed.channel(), request));
    if (queued.status != WriteStatus::queued) {
      ADD_FAILURE() << "not queued: " << queued.message(false).toStdString();
      continue;
    }
    // The server has to count as reachable again before push() is called, otherwise the queued
    // write would stay where it is.
    replayed.offline = false;
    replayed.push();
    EXPECT_TRUE(replayed.waiting().empty()) << "the server applied the pushed write";
    const std::vector<Json> pushed = replayed.pushed();
    // ASSERT rather than EXPECT, because the next lines read pushed[0], which does not exist in an
    // empty vector. It ends the whole test, not just this case. The exact count also catches a
    // write that is pushed twice.
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0]["endpoint"], c.endpoint);
    EXPECT_EQ(pushed[0]["method"], "POST");
    // The equality holds after normalised() has run on both sides, so instants and integrity
    // hashes cannot make it fail.
    EXPECT_EQ(stateOf(replayed, reads), expected);
    // Reached also after a failed EXPECT, but not after a continue or the ASSERT above. The
    // clearing at the start of the next case covers those exits.
    clearOutbox(replayed);
  }
}

}  // namespace
}  // namespace hc
