#pragma once
// A horizontally scrolling row of preset chips (the evidence presets of the
// certificate sheet, the regimen presets of the protocol sheet). Chip i is
// "<prefix>_<i>" and calls `chosen(i)`; a chip is never narrower than its text.

#include <QScrollArea>

#include <functional>
#include <vector>

class QPushButton;

namespace hc {

class PresetChipRow : public QScrollArea {
  Q_OBJECT
 public:
  PresetChipRow(const QString& prefix, int count, std::function<void(int)> chosen,
                QWidget* parent = nullptr);

  void setChipText(int index, const QString& text);
  QPushButton* chip(int index) const { return chips_.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<QPushButton*> chips_;
};

}  // namespace hc
