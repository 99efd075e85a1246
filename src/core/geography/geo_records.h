#pragma once
// The geography catalogue's records: countries, each with governorates, each
// with regions, each with sub-regions, as the server publishes them
// ("catalog/geography/").
//
// Every field is required with its JSON type: a missing or mistyped value
// (an "id" that is not an integer, a name that is not text, a "regions" that is
// not a list, an "iso_code" that is present and neither text nor null) makes
// the whole parse fail with FormatError.

#include "core/json.h"

#include <QString>

#include <vector>

namespace hc {

struct GeoSubRegion {
  long long id = 0;
  QString nameEn;
  QString nameAr;
  bool operator==(const GeoSubRegion&) const = default;
};

struct GeoRegion {
  long long id = 0;
  QString nameEn;
  QString nameAr;
  std::vector<GeoSubRegion> subregions;
  bool operator==(const GeoRegion&) const = default;
};

struct GeoGovernorate {
  long long id = 0;
  QString nameEn;
  QString nameAr;
  std::vector<GeoRegion> regions;
  bool operator==(const GeoGovernorate&) const = default;
};

struct GeoCountry {
  long long id = 0;
  QString nameEn;
  QString nameAr;
  std::vector<GeoGovernorate> governorates;
  bool operator==(const GeoCountry&) const = default;
};

GeoSubRegion geoSubRegionFromJson(const Json& json);
GeoRegion geoRegionFromJson(const Json& json);
GeoGovernorate geoGovernorateFromJson(const Json& json);
GeoCountry geoCountryFromJson(const Json& json);
// A list of countries (the server's "data"); FormatError when it is not a list
// or an element does not parse.
std::vector<GeoCountry> geoCountriesFromJson(const Json& list);

}  // namespace hc
