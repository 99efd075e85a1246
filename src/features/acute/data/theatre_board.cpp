/*
 * Turns the server's theatre board into typed rooms and active cases. Both public readers go
 * through one template, which checks the board and the list and passes each map to the row type's
 * fromJson. Missing values become defaults there, so callers need no null checks for ids, room
 * names or statuses. Milestone values are kept as raw JSON under their keys, and isRecorded and
 * milestone look them up later.
 */
#include "features/acute/data/theatre_board.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Null alone counts as absent, so a default given through value_or doesn't replace an empty text.
std::optional<QString> otBoardText(const Json& json, std::string_view key) {
  const Json& value = member(json, key);
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

qint64 otBoardIdentifier(const Json& value) {
  return readIntegerText(value).value_or(0);
}

// Row can be any type with a static fromJson that takes a Json. The server's order is kept.
template <typename Row>
std::vector<Row> otBoardRowsOf(const std::optional<Json>& board, std::string_view key) {
  std::vector<Row> rows;
  if (!board || !board->is_object()) return rows;
  const Json& list = member(*board, key);
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    if (row.is_object()) rows.push_back(Row::fromJson(row));
  }
  return rows;
}

}  // namespace

OtRoomState otRoomStateOf(const QString& status) {
  // Case is ignored but spaces are not: "IN_USE" is in use, while " in_use" matches nothing and
  // reads as free.
  const QString word = status.toLower();
  if (word == u"in_use" || word == u"occupied") return OtRoomState::inUse;
  if (word == u"cleaning") return OtRoomState::cleaning;
  if (word == u"sterile") return OtRoomState::sterile;
  return OtRoomState::free;
}

OtRoom OtRoom::fromJson(const Json& json) {
  OtRoom room;
  room.id = otBoardIdentifier(member(json, "id"));
  room.name = otBoardText(json, "name").value_or(u"OT Room"_s);
  room.status = otBoardText(json, "status").value_or(u"available"_s);
  // Derived after the default is set, so a missing status becomes "available" and then free. The
  // status text itself keeps the server's spelling.
  room.state = otRoomStateOf(room.status);
  return room;
}

OtActiveCase OtActiveCase::fromJson(const Json& json) {
  OtActiveCase surgery;
  surgery.id = otBoardIdentifier(member(json, "id"));
  const Json& caseKey = member(json, "surgery_case");
  // The second key is used only when the first is null. A "surgery_case" that isn't a whole number
  // gives 0 even if "surgery_case_id" is valid.
  surgery.surgeryCaseId =
      otBoardIdentifier(caseKey.is_null() ? member(json, "surgery_case_id") : caseKey);
  surgery.surgeryName = otBoardText(json, "surgery_name");
  surgery.patientName = otBoardText(json, "patient_name");
  surgery.roomName = otBoardText(json, "ot_room_name");
  for (const QString& key :
       {ot_milestone::anesthesiaStart, ot_milestone::incisionTime, ot_milestone::closureTime}) {
    const Json& value = member(json, toStd(key));
    // Nulls are left out, so cases that differ only in a null versus an absent milestone compare
    // equal.
    if (!value.is_null()) surgery.milestones[toStd(key)] = value;
  }
  return surgery;
}

bool OtActiveCase::isRecorded(const QString& key) const {
  return !member(milestones, toStd(key)).is_null();
}

Json OtActiveCase::milestone(const QString& key) const {
  return member(milestones, toStd(key));
}

std::vector<OtRoom> otBoardRooms(const std::optional<Json>& board) {
  return otBoardRowsOf<OtRoom>(board, "rooms");
}

std::vector<OtActiveCase> otBoardCases(const std::optional<Json>& board) {
  return otBoardRowsOf<OtActiveCase>(board, "active_cases");
}

}  // namespace hc
