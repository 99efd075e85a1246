/*
 * Flattens one JSON row into the struct a review card lays out. Both row readers go through the
 * same small text helpers, so missing keys, status, dates and report addresses follow one set of
 * rules for the two kinds. Text that needs no rule of its own passes through unchanged.
 */
#include "features/clinical/data/result_review_rows.h"

#include <QUrl>

namespace hc {

namespace {

// Keeps absent apart from empty: null gives none, so a caller's default applies, while "" is
// returned as a present empty text.
std::optional<QString> reviewPresentText(const Json& row, std::string_view key) {
  const Json& value = member(row, key);
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

QString reviewTextOrEmpty(const Json& row, std::string_view key) {
  return reviewPresentText(row, key).value_or(QString());
}

// The comparison is exact, so "Completed" or a status with a trailing space counts as not
// completed.
bool reviewIsCompleted(const Json& row) {
  return reviewTextOrEmpty(row, "status") == QLatin1String("completed");
}

}  // namespace

// "2024-05-01T09:30:00" gives "2024-05-01"; only a capital T cuts the text.
QString datePartOf(const QString& text) {
  const qsizetype t = text.indexOf(u'T');
  return t < 0 ? text : text.left(t);
}

QString webAddressOrEmpty(const QString& text) {
  const QString trimmed = text.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  // A relative path such as "reports/7.pdf" parses as a valid URL but has no host, so the host
  // test is what turns it away.
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  // Returns the trimmed input, not the URL's own rendering, so the address keeps its original
  // spelling.
  return trimmed;
}

LabReviewRow labReviewRowFromJson(const Json& row) {
  LabReviewRow r;
  r.patientName = reviewPresentText(row, "patient_name");
  r.serviceName =
      reviewPresentText(row, "service_name").value_or(QStringLiteral("Laboratory Test"));
  r.isCompleted = reviewIsCompleted(row);
  r.resultValue = reviewTextOrEmpty(row, "result_value").trimmed();
  r.normalRange = reviewTextOrEmpty(row, "normal_range").trimmed();
  r.abnormalFlags = reviewTextOrEmpty(row, "abnormal_flags");
  // Trimming is for the test alone: flags of two spaces are not abnormal, yet abnormalFlags keeps
  // them.
  r.isAbnormal = !r.abnormalFlags.trimmed().isEmpty();
  r.dateOrdered = datePartOf(reviewTextOrEmpty(row, "date_ordered"));
  r.patientPhone = reviewTextOrEmpty(row, "patient_phone");
  r.reportFile = webAddressOrEmpty(reviewTextOrEmpty(row, "report_file"));
  return r;
}

RadiologyReviewRow radiologyReviewRowFromJson(const Json& row) {
  RadiologyReviewRow r;
  r.id = reviewTextOrEmpty(row, "id");
  r.patientName = reviewPresentText(row, "patient_name");
  r.serviceName = reviewPresentText(row, "service_name").value_or(QStringLiteral("Radiology"));
  r.isCompleted = reviewIsCompleted(row);
  // Upper-casing happens only for a present value, so "ct" becomes "CT" and a missing one stays
  // none.
  if (std::optional<QString> modality = reviewPresentText(row, "modality")) {
    r.modality = modality->toUpper();
  }
  const QString notes = reviewTextOrEmpty(row, "radiologist_notes");
  if (!notes.trimmed().isEmpty()) r.radiologistNotes = notes;
  r.dateOrdered = datePartOf(reviewTextOrEmpty(row, "date_ordered"));
  r.patientPhone = reviewTextOrEmpty(row, "patient_phone");
  r.reportFile = webAddressOrEmpty(reviewTextOrEmpty(row, "report_file"));
  return r;
}

}  // namespace hc
