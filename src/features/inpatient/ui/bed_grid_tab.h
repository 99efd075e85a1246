#pragma once
// The "Bed Board" tab of the bed board: the occupancy header worked out from
// the ward summaries (bedBoardOccupancy), the status legend and one section
// per ward summary with its beds as square tiles, four a row. Beds whose ward
// matches no summary are not shown here. Without beds the tab shows "No beds
// configured for this facility.". Three wheel notches past the top (or F5)
// reload the board.
//
// The tab rebuilds its sections only when the beds, the wards or the
// language changed. A tapped tile emits bedTapped with its bed.

#include "features/inpatient/data/bed.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class IpdNotifier;
struct IpdBoardState;

// One bed, coloured by its status: a bed icon, the bed number in bold and the
// first word of its active patient's name.
class BedTile : public QAbstractButton {
  Q_OBJECT
 public:
  struct Colours {
    QColor background;
    QColor foreground;
  };
  static Colours coloursOf(BedOccupancyStatus status);

  explicit BedTile(Bed bed, QWidget* parent = nullptr);

  const Bed& bed() const { return bed_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Bed bed_;
};

class BedGridTab : public QWidget {
  Q_OBJECT
 public:
  // `board` must outlive the tab.
  explicit BedGridTab(IpdNotifier& board, QWidget* parent = nullptr);

  void render(const IpdBoardState& state);
  // The tiles shown, in order.
  std::vector<BedTile*> tiles() const;

 Q_SIGNALS:
  // A tile was tapped: its bed.
  void bedTapped(const hc::Bed& bed);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild(const IpdBoardState& state);

  IpdNotifier& board_;
  std::vector<Bed> beds_;
  std::vector<Json> wards_;
  QString language_;
  QStackedWidget* pages_;
  QLabel* empty_;
  QScrollArea* scroll_;
  QVBoxLayout* column_;
};

}  // namespace hc
