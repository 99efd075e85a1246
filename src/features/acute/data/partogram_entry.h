#pragma once
// The labour partogram's observations: one row of foetal heart rate,
// cervical dilatation, descent of the head, contractions and liquor, as the
// server sends it and as the cache box "specialty_partogram_ssot" keeps it
// ("partogram_<admissionId>": a list, newest logged first).
//
// partogramEntryFromJson throws FormatError for a row that is not an object
// or whose "id" or whole-number observations hold anything but a number or
// null (a numeric text included); lists skip such rows. Values not sent stay
// absent so the screen shows "--" for them; the timestamp is converted to
// local time.

#include "core/json.h"
#include "features/acute/data/row_readers.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

namespace partogram_cache {
inline constexpr char16_t box[] = u"specialty_partogram_ssot";
// "partogram_<admissionId>".
QString key(qint64 admissionId);
}  // namespace partogram_cache

struct PartogramEntry {
  qint64 id = 0;
  std::optional<QDateTime> timestamp;  // local time; none when absent or unreadable
  std::optional<qint64> fetalHeartRateBpm;
  std::optional<QString> liquorAmnioticFluid;  // a one-letter liquor code
  std::optional<double> cervicalDilatationCm;
  std::optional<qint64> fetalHeadDescentStation;
  std::optional<qint64> contractionsPer10Mins;
  std::optional<qint64> contractionDurationSeconds;

  // Red on the chart: below 4.0 cm from the sixth row on (`position` counted
  // from 0 in list order); a missing dilatation never is.
  bool isDilatationAlert(qsizetype position) const;
};

PartogramEntry partogramEntryFromJson(const Json& object);

// The readable rows of a list, in order, and their JSON objects; other rows
// are logged and skipped. Anything but a list gives none.
struct PartogramRows {
  QList<PartogramEntry> entries;
  Json objects = Json::array();
};
PartogramRows readPartogramRows(const Json& list, const QString& from);

// "specialties/partogram/<admissionId>/".
QString partogramPath(qint64 admissionId);

// The row cached at once for a logged observation: "id" (`now` in whole
// seconds since the epoch), "timestamp" (local ISO text, no zone), then the
// six observations from `payload`; one the payload lacks or holds as null is
// null (shown as "--"), never a made-up reading.
Json partogramLocalRow(const Json& payload, const QDateTime& now);

// The texts of the entry sheet. The readings start empty (an observation not
// typed is not recorded); the liquor is a choice.
struct PartogramForm {
  QString fetalHeartRate;
  QString dilatation;
  QString station;
  QString contractions;
  QString contractionDuration;
  QString liquor = QStringLiteral("C");
};

// The usual readings the empty fields show as placeholders (FHR 140,
// dilatation 4.0, station -2, 3 contractions of 35 s); never sent.
const PartogramForm& partogramPlaceholders();

// The body of a new observation, keys in the server's order:
// "fetal_heart_rate_bpm", "cervical_dilatation_cm",
// "fetal_head_descent_station", "contractions_per_10_mins",
// "contraction_duration_seconds" (null when left empty, refused outside
// their ranges: core/vital_ranges.h) and "liquor_amniotic_fluid".
ReadingsBody partogramPayload(const PartogramForm& form);

// The liquor codes offered: code and its English description.
struct LiquorChoice {
  QString code;
  QString label;
  QString labelAr;  // the label in Arabic
};
const QList<LiquorChoice>& liquorChoices();

}  // namespace hc
