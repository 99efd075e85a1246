/*
 * Reads what a picked diagnosis row offers the form: its templates, from either of two row
 * layouts, its display name, and one template's text in the wanted language.
 */
#include "features/clinical/state/diagnosis_templates.h"

#include "core/bilingual.h"

namespace hc {

std::optional<Json> diagnosisTemplates(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  // Presence decides, not the value: a row with "default_hpi" set to null still takes this branch,
  // and its "templates" map is then ignored.
  if (row.contains("default_hpi") || row.contains("default_treatment")) {
    Json templates = Json::object();
    for (const DiagnosisTemplateField& field : kDiagnosisTemplateFields) {
      const Json& value = member(row, field.templateKey);
      templates[field.templateKey] = value;
    }
    return templates;
  }
  if (const Json& templates = member(row, "templates"); templates.is_object()) return templates;
  return std::nullopt;
}

QString diagnosisDisplayName(const Json& row, bool arabic) {
  if (arabic) {
    const QString arabicName = textOr(row, "name_ar");
    // An empty Arabic name falls through to "name".
    if (!arabicName.isEmpty()) return arabicName;
  }
  return textOr(row, "name");
}

std::optional<QString> diagnosisTemplateText(const Json& templates, std::string_view key,
                                             QStringView languageCode) {
  const std::optional<QString> text = optionalText(templates, key);
  if (!text) return std::nullopt;
  return splitBilingualText(*text, languageCode);
}

}  // namespace hc
