#pragma once
// The cascading place picker over the geography catalogue: country, then
// governorate and region side by side, then the sub-region when the chosen
// region has any.
//
//   auto* picker = new LocationHierarchyPicker(this);
//   connect(picker, &LocationHierarchyPicker::regionChanged, this,
//           [this](std::optional<qint64> id) { form_.regionId = id; });
//
// It watches GeographyNotifier::instance() (or the notifier it is given) and
// rebuilds on every new tree and language switch. While the first tree loads
// it shows only a progress bar. With a tree and no country chosen it selects
// the first country and reports it (after the current event). A level without
// options shows one disabled "--" entry. A chosen id that a refreshed tree no
// longer holds shows no selection, its lower levels get no options, and nothing
// is reported until the user picks again.
//
// Each change reports, in this order, the changed level and then none for each
// level below it (also when they were empty already). The picker takes no
// initial selection.

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;

namespace hc {

class GeographyNotifier;

class LocationHierarchyPicker : public QWidget {
  Q_OBJECT
 public:
  // `notifier` null: the shared one, which starts loading on first use.
  explicit LocationHierarchyPicker(QWidget* parent = nullptr,
                                   GeographyNotifier* notifier = nullptr);

  std::optional<qint64> selectedCountry() const { return country_; }
  std::optional<qint64> selectedGovernorate() const { return governorate_; }
  std::optional<qint64> selectedRegion() const { return region_; }
  std::optional<qint64> selectedSubRegion() const { return subRegion_; }

  // Choose as the user does (the same reports as a pick in the field).
  void chooseCountry(std::optional<qint64> id);
  void chooseGovernorate(std::optional<qint64> id);
  void chooseRegion(std::optional<qint64> id);
  void chooseSubRegion(std::optional<qint64> id);

 Q_SIGNALS:
  // Each fires with the level's new id, or none when the level was cleared.
  void countryChanged(std::optional<qint64> id);
  void governorateChanged(std::optional<qint64> id);
  void regionChanged(std::optional<qint64> id);
  void subRegionChanged(std::optional<qint64> id);

 private:
  void rebuild();

  GeographyNotifier& notifier_;
  std::optional<qint64> country_;
  std::optional<qint64> governorate_;
  std::optional<qint64> region_;
  std::optional<qint64> subRegion_;

  QProgressBar* progress_;
  QWidget* fields_;
  QLabel* countryLabel_;
  QComboBox* countryField_;
  QLabel* governorateLabel_;
  QComboBox* governorateField_;
  QLabel* regionLabel_;
  QComboBox* regionField_;
  QWidget* subRegionBox_;
  QLabel* subRegionLabel_;
  QComboBox* subRegionField_;
};

}  // namespace hc
