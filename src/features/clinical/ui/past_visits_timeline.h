#pragma once
// The "Timeline" tab of the clinical workspace: the patient's earlier
// consultations, in the order the server sends them, each with its date,
// diagnosis and the start of its treatment notes, a button that prints the
// consultation's medical report and one that opens that visit's workspace.

#include "core/json.h"

#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace hc {

// What the timeline reads from one past record.
struct PastVisitEntry {
  // The appointment's "date", else "created_at" up to its first "T"; empty
  // when neither is there.
  QString date;
  QString diagnosis;  // "primary_diagnosis", else "No Diagnosis"
  QString notes;      // "treatment_notes" trimmed; empty: no notes line
  // The record's "id" (prints its report) and its appointment's "id" (opens
  // its workspace), when each reads as a whole number.
  std::optional<qint64> recordId;
  std::optional<qint64> visitId;
  bool operator==(const PastVisitEntry&) const = default;
};

PastVisitEntry pastVisitEntry(const Json& record);

class Router;

// The tab: "No past visit history found." under a history badge when there
// are no records; else one entry per record, a dot and (but for the last) a
// line down to the next entry beside a card with the date, the diagnosis,
// the notes (three lines at most) and the "Print Report" and "View Record"
// buttons its identifiers allow.
class PastVisitsTimeline : public QScrollArea {
  Q_OBJECT
 public:
  // `router` gives the router that opens an earlier visit (nullptr: none).
  PastVisitsTimeline(const std::vector<Json>& pastRecords, std::function<Router*()> router,
                     QWidget* parent = nullptr);

  // Prints the consultation's medical report (a red bar when that fails).
  void printReport(qint64 recordId);
  // Opens the earlier visit's workspace over this one.
  void viewRecord(qint64 visitId);

 private:
  std::function<Router*()> router_;
};

}  // namespace hc
