/*
 * Turns the server's geography JSON into nested records, one parser per level, each calling the
 * next one down through listOf(). Nothing is skipped or defaulted on the way: an exception from
 * the deepest sub-region passes through every level and discards the whole tree. Callers therefore
 * get either a complete catalogue or a FormatError, never a partial list.
 */
#include "core/geography/geo_records.h"

#include "core/errors.h"

namespace hc {

namespace {

// Checked before any field is read, so that a list element such as 5 or null fails with a message
// naming the level it was found at.
void requireObjectValue(const Json& json, const char* what) {
  if (!json.is_object()) throw FormatError(std::string(what) + " is not a JSON object");
}

// An empty array gives an empty vector, so a region without sub-regions is valid as long as the
// list itself is there. Order and duplicates are kept as sent.
template <typename T, typename Parse>
std::vector<T> listOf(const Json& json, std::string_view key, Parse parse) {
  std::vector<T> out;
  for (const Json& element : requireArray(json, key)) out.push_back(parse(element));
  return out;
}

}  // namespace

GeoSubRegion geoSubRegionFromJson(const Json& json) {
  requireObjectValue(json, "A sub-region");
  return GeoSubRegion{requireInt(json, "id"), requireText(json, "name_en"),
                      requireText(json, "name_ar")};
}

GeoRegion geoRegionFromJson(const Json& json) {
  requireObjectValue(json, "A region");
  return GeoRegion{requireInt(json, "id"), requireText(json, "name_en"),
                   requireText(json, "name_ar"),
                   listOf<GeoSubRegion>(json, "subregions", geoSubRegionFromJson)};
}

GeoGovernorate geoGovernorateFromJson(const Json& json) {
  requireObjectValue(json, "A governorate");
  return GeoGovernorate{requireInt(json, "id"), requireText(json, "name_en"),
                        requireText(json, "name_ar"),
                        listOf<GeoRegion>(json, "regions", geoRegionFromJson)};
}

GeoCountry geoCountryFromJson(const Json& json) {
  requireObjectValue(json, "A country");
  // Read and checked, not kept.
  if (const auto it = json.find("iso_code");
      it != json.end() && !it->is_null() && !it->is_string()) {
    throw FormatError("\"iso_code\" is not text");
  }
  return GeoCountry{requireInt(json, "id"), requireText(json, "name_en"),
                    requireText(json, "name_ar"),
                    listOf<GeoGovernorate>(json, "governorates", geoGovernorateFromJson)};
}

std::vector<GeoCountry> geoCountriesFromJson(const Json& list) {
  if (!list.is_array()) throw FormatError("The geography tree is not a list");
  std::vector<GeoCountry> out;
  out.reserve(list.size());
  for (const Json& element : list) out.push_back(geoCountryFromJson(element));
  return out;
}

}  // namespace hc
