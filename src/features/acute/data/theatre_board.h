#pragma once
// The operating-theatre board as the screens read it. The board itself is
// the map HospitalOperationsState::otBoard holds, as the server sent it
// ("rooms" and "active_cases"); these readers give its rows with their
// defaults:
//
//   for (const OtRoom& room : otBoardRooms(state.otBoard)) ...
//   for (const OtActiveCase& surgery : otBoardCases(state.otBoard)) ...
//
// A board never loaded, a missing key or a null reads as no rows; rows that
// are not maps are left out.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// The milestone keys of the board, in the order they are recorded.
namespace ot_milestone {
inline const QString anesthesiaStart = QStringLiteral("anesthesia_start");
inline const QString incisionTime = QStringLiteral("incision_time");
inline const QString closureTime = QStringLiteral("closure_time");
}  // namespace ot_milestone

// What a room's "status" means, lower-cased: "in_use" and "occupied" in use,
// "cleaning" being cleaned, "sterile" ready; any other word (and a missing
// status, read as "available") free.
enum class OtRoomState { free, sterile, cleaning, inUse };

struct OtRoom {
  qint64 id = 0;   // "id" (0 when missing), sent as "ot_room_id"
  QString name;    // "name", "OT Room" when missing
  QString status;  // "status" as sent, "available" when missing
  OtRoomState state = OtRoomState::free;

  static OtRoom fromJson(const Json& json);
  bool operator==(const OtRoom&) const = default;
};

OtRoomState otRoomStateOf(const QString& status);

struct OtActiveCase {
  // "id": the intra-operative record (milestones are recorded against it),
  // read from its text form as a whole number (0 when missing or not one).
  qint64 id = 0;
  // "surgery_case", else "surgery_case_id", read the same way: the surgical
  // case whose operative report the card opens.
  qint64 surgeryCaseId = 0;
  std::optional<QString> surgeryName;  // "surgery_name"
  std::optional<QString> patientName;  // "patient_name"
  std::optional<QString> roomName;     // "ot_room_name"
  // The milestone values by key; a key absent or null is not recorded.
  Json milestones = Json::object();

  static OtActiveCase fromJson(const Json& json);
  // The key is present and not null (an empty text counts as recorded).
  bool isRecorded(const QString& milestone) const;
  // The recorded value (null when not recorded).
  Json milestone(const QString& milestone) const;
  bool operator==(const OtActiveCase&) const = default;
};

std::vector<OtRoom> otBoardRooms(const std::optional<Json>& board);
std::vector<OtActiveCase> otBoardCases(const std::optional<Json>& board);

}  // namespace hc
