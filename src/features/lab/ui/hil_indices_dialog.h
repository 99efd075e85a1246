#pragma once
// Records a tube's photometric serum indices (hemolysis, icterus, lipemia)
// with three sliders that start at 0, whatever the tube holds already.
//
// "Save HIL" hands the three values to the station's controller without
// waiting for it and closes at once: the outcome reaches the station
// through the controller's state.

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;

namespace hc {

class AccessionController;

class HilIndicesDialog : public QWidget {
  Q_OBJECT
 public:
  struct Scale {
    const char16_t* labelAr;  // "انحلال الدم (H): "
    const char16_t* labelEn;  // "Hemolysis (H): "
    int maximum;
    int step;  // the slider stops at multiples of it
  };
  // Hemolysis 0-500 by 20, icterus 0-40 by 2, lipemia 0-1000 by 40.
  static const std::array<Scale, 3>& scales();

  HilIndicesDialog(AccessionController& controller, qint64 tubeId, QWidget* parent = nullptr);

  // Opens the dialog in the middle of the window of `context` (a click
  // outside closes it).
  static HilIndicesDialog* open(QWidget* context, AccessionController& controller, qint64 tubeId);

  // The values the sliders stand at (hemolysis, icterus, lipemia).
  std::array<int, 3> values() const;

 private:
  void save();
  void showValue(int index);

  QPointer<AccessionController> controller_;
  qint64 tubeId_;
  std::array<QSlider*, 3> sliders_{};
  std::array<QLabel*, 3> labels_{};
};

}  // namespace hc
