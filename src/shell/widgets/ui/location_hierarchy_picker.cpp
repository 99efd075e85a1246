/*
 * Shows the geography tree held by the notifier as four dependent combo boxes. The chosen ids are
 * the selection state: rebuild() looks them up in the current tree and refills the fields from
 * what it finds, so a new tree, a language switch and a pick all take the same path. A pick goes
 * from a field's activated signal through idAt() to a choose method, which stores the id, clears
 * the levels below, rebuilds and only then reports.
 */
#include "shell/widgets/ui/location_hierarchy_picker.h"

#include "core/bilingual.h"
#include "core/geography/geography_notifier.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/ui/theme_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace hc {

namespace {

const Bilingual kCountryLabel{QStringLiteral("الدولة"), QStringLiteral("Country")};
const Bilingual kGovernorateLabel{QStringLiteral("المحافظة"),
                                  QStringLiteral("Governorate / State")};
const Bilingual kRegionLabel{QStringLiteral("المديرية / المنطقة"),
                             QStringLiteral("Region / District")};
const Bilingual kSubRegionLabel{QStringLiteral("الحي / القطاع"),
                                QStringLiteral("Sub-Region / Sector")};

using Options = std::vector<std::pair<qint64, QString>>;

template <typename Record>
Options optionsOf(const std::vector<Record>& records, bool arabic) {
  Options out;
  out.reserve(records.size());
  for (const Record& r : records) out.emplace_back(r.id, arabic ? r.nameAr : r.nameEn);
  return out;
}

// The pointer leads into `records`, so it is good only while that vector stays unchanged;
// rebuild() uses it and drops it before returning. No id or an unknown one gives nullptr.
template <typename Record>
const Record* findById(const std::vector<Record>& records, std::optional<qint64> id) {
  if (!id) return nullptr;
  for (const Record& r : records) {
    if (r.id == *id) return &r;
  }
  return nullptr;
}

// A level without options shows "--" (no value) and is disabled.
void fill(QComboBox* field, const Options& options, std::optional<qint64> selected) {
  // Refilling moves the current index several times; blocked signals keep listeners of the field
  // from taking that for a change.
  const QSignalBlocker blocker(field);
  field->clear();
  if (options.empty()) {
    field->addItem(QStringLiteral("--"));
    field->setCurrentIndex(0);
    field->setEnabled(false);
    return;
  }
  int current = -1;
  for (const auto& [id, text] : options) {
    // The count before the entry is added is the index it will get: with ids 5, 8, 9 and 8
    // selected, the count is 1 when 8 comes up, so current becomes 1.
    if (selected && *selected == id) current = field->count();
    field->addItem(text, QVariant::fromValue(id));
  }
  // Needed even for -1: a combo box selects the first item added to an empty list by itself, which
  // would show a place nobody chose.
  field->setCurrentIndex(current);
  field->setEnabled(true);
}

QComboBox* makeField(const char* name, QWidget* parent) {
  auto* field = new QComboBox(parent);
  field->setObjectName(QString::fromLatin1(name));
  // Sizes the field by the six characters set below and not by its longest place name, so long
  // names do not widen the form.
  field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  field->setMinimumContentsLength(6);
  return field;
}

QLabel* makeLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  applyTextStyle(label, TextRole::labelMedium, ColorRole::subdued);
  return label;
}

// The label above its field.
QWidget* column(QLabel* label, QComboBox* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(label);
  layout->addWidget(field);
  label->setBuddy(field);
  return box;
}

// The "--" entry was added without data and an index of -1 has none either, so both give no id.
std::optional<qint64> idAt(const QComboBox* field, int index) {
  const QVariant data = field->itemData(index);
  if (!data.isValid()) return std::nullopt;
  return data.value<qint64>();
}

}  // namespace

LocationHierarchyPicker::LocationHierarchyPicker(QWidget* parent, GeographyNotifier* notifier)
    : QWidget(parent), notifier_(notifier ? *notifier : GeographyNotifier::instance()) {
  setObjectName(QStringLiteral("locationHierarchyPicker"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("geographyProgress"));
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedSize(120, 4);
  outer->addWidget(progress_, 0, Qt::AlignCenter);

  fields_ = new QWidget(this);
  auto* layout = new QVBoxLayout(fields_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  countryLabel_ = makeLabel(fields_);
  countryField_ = makeField("countryField", fields_);
  layout->addWidget(column(countryLabel_, countryField_, fields_));

  auto* pair = new QWidget(fields_);
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  governorateLabel_ = makeLabel(pair);
  governorateField_ = makeField("governorateField", pair);
  regionLabel_ = makeLabel(pair);
  regionField_ = makeField("regionField", pair);
  row->addWidget(column(governorateLabel_, governorateField_, pair), 1);
  row->addWidget(column(regionLabel_, regionField_, pair), 1);
  layout->addWidget(pair);

  subRegionLabel_ = makeLabel(fields_);
  subRegionField_ = makeField("subRegionField", fields_);
  subRegionBox_ = column(subRegionLabel_, subRegionField_, fields_);
  layout->addWidget(subRegionBox_);
  outer->addWidget(fields_);

  // activated fires only for a user's pick, not when fill() sets the index. It also fires when the
  // same entry is picked again, which then clears the lower levels too.
  connect(countryField_, &QComboBox::activated, this,
          [this](int index) { chooseCountry(idAt(countryField_, index)); });
  connect(governorateField_, &QComboBox::activated, this,
          [this](int index) { chooseGovernorate(idAt(governorateField_, index)); });
  connect(regionField_, &QComboBox::activated, this,
          [this](int index) { chooseRegion(idAt(regionField_, index)); });
  connect(subRegionField_, &QComboBox::activated, this,
          [this](int index) { chooseSubRegion(idAt(subRegionField_, index)); });

  connect(&notifier_, &GeographyNotifier::stateChanged, this, [this] { rebuild(); });
  followLanguage(this, [this] { rebuild(); });
}

void LocationHierarchyPicker::rebuild() {
  const GeographyState& state = notifier_.state();
  const bool arabic = isArabicUi();
  // Only a first load hides the fields. A reload with countries already there leaves them usable,
  // and an empty tree that is not loading shows them disabled.
  if (state.isLoading && state.countries.empty()) {
    progress_->show();
    fields_->hide();
    return;
  }
  progress_->hide();
  fields_->show();

  if (!country_ && !state.countries.empty()) {
    // The first country by default, reported once the current event is done.
    const qint64 first = state.countries.front().id;
    // Stored before the report goes out, so this rebuild already shows it and a further one does
    // not queue a second report. With `this` as context, the timer's call is dropped if the picker
    // is destroyed first.
    country_ = first;
    QTimer::singleShot(0, this, [this, first] { Q_EMIT countryChanged(first); });
  }
  const GeoCountry* country = findById(state.countries, country_);
  // Each level is searched only inside the record found above it, so one missing id empties the
  // levels below. The ids themselves stay stored and show again if a later tree holds them.
  const GeoGovernorate* governorate =
      country ? findById(country->governorates, governorate_) : nullptr;
  const GeoRegion* region = governorate ? findById(governorate->regions, region_) : nullptr;

  countryLabel_->setText(kCountryLabel.pick(arabic));
  governorateLabel_->setText(kGovernorateLabel.pick(arabic));
  regionLabel_->setText(kRegionLabel.pick(arabic));
  subRegionLabel_->setText(kSubRegionLabel.pick(arabic));

  fill(countryField_, optionsOf(state.countries, arabic), country_);
  fill(governorateField_, country ? optionsOf(country->governorates, arabic) : Options{},
       governorate_);
  fill(regionField_, governorate ? optionsOf(governorate->regions, arabic) : Options{}, region_);
  const bool hasSubRegions = region && !region->subregions.empty();
  fill(subRegionField_, hasSubRegions ? optionsOf(region->subregions, arabic) : Options{},
       subRegion_);
  subRegionBox_->setVisible(hasSubRegions);
}

void LocationHierarchyPicker::chooseCountry(std::optional<qint64> id) {
  country_ = id;
  // The lower levels are cleared before the first signal, so a handler of countryChanged that
  // reads selectedRegion() already gets none and not a region of the former country.
  governorate_.reset();
  region_.reset();
  subRegion_.reset();
  rebuild();
  Q_EMIT countryChanged(id);
  Q_EMIT governorateChanged(std::nullopt);
  Q_EMIT regionChanged(std::nullopt);
  Q_EMIT subRegionChanged(std::nullopt);
}

void LocationHierarchyPicker::chooseGovernorate(std::optional<qint64> id) {
  governorate_ = id;
  region_.reset();
  subRegion_.reset();
  rebuild();
  Q_EMIT governorateChanged(id);
  Q_EMIT regionChanged(std::nullopt);
  Q_EMIT subRegionChanged(std::nullopt);
}

void LocationHierarchyPicker::chooseRegion(std::optional<qint64> id) {
  region_ = id;
  subRegion_.reset();
  rebuild();
  Q_EMIT regionChanged(id);
  Q_EMIT subRegionChanged(std::nullopt);
}

void LocationHierarchyPicker::chooseSubRegion(std::optional<qint64> id) {
  subRegion_ = id;
  rebuild();
  Q_EMIT subRegionChanged(id);
}

}  // namespace hc
