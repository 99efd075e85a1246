#pragma once
// What a picked ICD-10 diagnosis hands to the consultation form: its shown
// name, its code and its note templates, and which form field each template
// fills.
//
//   const std::optional<Json> templates = diagnosisTemplates(row);
//   for (const DiagnosisTemplateField& f : kDiagnosisTemplateFields)
//     if (auto text = diagnosisTemplateText(*templates, f.templateKey, u"ar"))
//       if (field(f.consultationKey)->toPlainText().isEmpty()) field(...)->setPlainText(*text);

#include "core/json.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace hc {

// A template key and the consultation field it fills, in the order they are
// applied.
struct DiagnosisTemplateField {
  std::string_view templateKey;
  std::string_view consultationKey;
};
inline constexpr std::array<DiagnosisTemplateField, 4> kDiagnosisTemplateFields{{
    {"default_hpi", "history_of_present_illness"},
    {"default_general_exam", "general_examination"},
    {"default_treatment", "treatment_notes"},
    {"default_educational", "educational_notes"},
}};

// The template map of a diagnosis row:
//  - a row with "default_hpi" or "default_treatment": a new map of exactly
//    the four keys of kDiagnosisTemplateFields, each the row's value or null;
//  - else a row whose "templates" is a map: that map, unchanged;
//  - else none.
std::optional<Json> diagnosisTemplates(const Json& row);

// The row's "name_ar" when `arabic` and it is not empty, else its "name"
// (empty when missing).
QString diagnosisDisplayName(const Json& row, bool arabic);

// The text `templates` holds under `key` in the language of `languageCode`
// (splitBilingualText); none when the key is absent or null.
std::optional<QString> diagnosisTemplateText(const Json& templates, std::string_view key,
                                             QStringView languageCode);

}  // namespace hc
