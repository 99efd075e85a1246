#pragma once
// The one state of the front desk: the day's live queue, the doctors, the
// pending collection tasks, the till's open cashier shift and the local
// patient search. The desk's tabs and dialogs, the waiting-room display, the
// role home and finance's collection dialogs all read it (through
// ReceptionNotifier, reception_notifier.h).
//
// Immutable: every change is a copy made by copyWith, where a field given a
// value is replaced and an absent one keeps its value:
//
//   state.copyWith({.isLoading = false, .waiting = rows, .total = 3})
//
// Two rules differ from that:
// - activeShift and selectedDoctorId can be emptied only through their
//   flags, clearActiveShift and clearSelectedDoctor; a flag set wins over a
//   value given in the same copy;
// - error is never carried over: a copy without an error has none, so every
//   change that reports no failure drops the last failure's text. Callers
//   therefore never judge an operation by error: the operations answer their
//   outcome.

#include "core/json.h"
#include "features/practice/data/queue_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ReceptionState {
  // The first load, a change of the doctor filter or a registration runs.
  // Screens show their loading placeholder only while this is set and
  // `waiting` is empty.
  bool isLoading = false;
  std::vector<QueueEntry> waiting;  // status "waiting" or "scheduled"
  std::vector<QueueEntry> current;  // status "with_doctor"
  qint64 total = 0;                 // the day's total as the queue's source gave it
  // The open cashier shift of this desk's till, as the server gave it.
  std::optional<Json> activeShift;
  // The last local search's rows (patientSearchRow), or a just-registered
  // patient's row followed by the rows shown before.
  std::vector<Json> searchResults;
  // The patients registered at this desk whose insert still waits in the
  // outbox (the server does not know them yet), as last read.
  std::vector<QString> queuedPatientIds;
  // The doctors catalogue's maps ("id", "full_name", "profile_picture" and
  // whatever else the server sends).
  std::vector<Json> doctors;
  // The pending collection tasks ("id", "patient_name", "task_type",
  // "expected_amount"); empty offline.
  std::vector<Json> pendingTasks;
  // The live queue's doctor filter (applied by the server only).
  std::optional<qint64> selectedDoctorId;
  bool isSearching = false;
  std::optional<QString> error;  // the mapper's text of the last failure

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<QueueEntry>> waiting{};
    std::optional<std::vector<QueueEntry>> current{};
    std::optional<qint64> total{};
    std::optional<Json> activeShift{};
    std::optional<std::vector<Json>> searchResults{};
    std::optional<std::vector<QString>> queuedPatientIds{};
    std::optional<std::vector<Json>> doctors{};
    std::optional<std::vector<Json>> pendingTasks{};
    std::optional<qint64> selectedDoctorId{};
    std::optional<bool> isSearching{};
    std::optional<QString> error{};
    bool clearActiveShift = false;
    bool clearSelectedDoctor = false;
  };

  ReceptionState copyWith(Changes changes) const;

  bool operator==(const ReceptionState&) const = default;
};

}  // namespace hc
