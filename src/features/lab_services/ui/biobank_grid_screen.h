#pragma once
// The coordinate layout of one cryo-storage box of the biobank (route
// "/lis/biobank"): 9 rows by 9 columns of square cells named by a row
// letter and a column number (A1 ... I9). Nothing is loaded and nothing on
// the grid can be tapped.

#include <QWidget>

#include <memory>

namespace hc {

struct LabServicesBar;

// The name of cell `index` (0 ... 80), filled row by row from the top left.
QString biobankPositionName(int index);

// The 81 cells, square and 6 apart, as high as the width makes them.
class BiobankGrid : public QWidget {
  Q_OBJECT
 public:
  explicit BiobankGrid(QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class BiobankGridScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BiobankGridScreen(QWidget* parent = nullptr);
  ~BiobankGridScreen() override;

 private:
  std::unique_ptr<LabServicesBar> bar_;
};

}  // namespace hc
