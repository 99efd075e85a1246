#pragma once
// The ward map's architectural blueprint (WardMapViewMode::
// architecturalBlueprint, the map's default view): the filtered beds drawn
// as a floor plan on a 1400 × 1000 canvas over the blueprint grid (the
// shared GridBackgroundPainter): the central nurse station header, then one
// block per ward and floor ("<ward> • <floor>", its "1/3 Occupied" chip)
// holding the group's bed cells. Blocks that need more room than the canvas
// offers make the canvas taller (or wider).
//
// The canvas is painted in one widget through zoomTransform: the wheel pans,
// Ctrl+wheel zooms about the pointer and dragging the background pans, the
// scale kept within 0.4-3.0 and the content within 500 px of every edge. The
// three buttons at the bottom right ("zoom_in", "zoom_out", "zoom_reset")
// scale about the canvas origin by 1.25 and 0.8, unclamped, or go back to the
// identity. The view lives as long as its screen, so the zoom survives a
// switch to the matrix and every reload. In Arabic the plan flows from the
// right: the canvas is drawn mirrored, its right edge at the view's.
//
// A tap on a cell emits bedTapped. An occupied bed is dragged as soon as the
// pointer moves with the button held: the cell stays at 35 % opacity and a
// card "Transfer: <patient or bed number>" follows the pointer. A cell takes
// the drop only for another bed that is available (transferByDrop: a source
// without active_admission_id does nothing; otherwise BedTransferConfirmDialog
// asks, and only its yes runs IpdNotifier::transferPatient, reloads the board
// and shows the board's outcome text). A drop anywhere else does nothing.

#include "core/bilingual.h"
#include "features/inpatient/data/bed.h"
#include "features/inpatient/state/ward_blueprint.h"

#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QToolButton;

namespace hc {

class IpdNotifier;

// The confirmation of a transfer by drop, shown in a centred dialog: "Cancel"
// (or a click outside) answers no, "EXECUTE TRANSFER" yes.
class BedTransferConfirmDialog : public QWidget {
  Q_OBJECT
 public:
  BedTransferConfirmDialog(const Bed& source, const Bed& target, bool arabic,
                           QWidget* parent = nullptr);
  // The question, as shown.
  static QString questionText(const Bed& source, const Bed& target, bool arabic);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class WardBlueprintView : public QWidget {
  Q_OBJECT
 public:
  explicit WardBlueprintView(IpdNotifier& board, QWidget* parent = nullptr);

  // The beds to draw (the map's filtered beds) and the selected bed.
  void setBeds(std::vector<Bed> beds, std::optional<qint64> selectedBedId);
  void setSelectedBedId(std::optional<qint64> bedId);

  const QTransform& zoomTransform() const { return zoom_; }
  void setZoomTransform(const QTransform& transform);
  void zoomIn();
  void zoomOut();
  void zoomReset();

  // The drop of `source` on `target` (see above).
  QCoro::Task<> transferByDrop(Bed source, Bed target);

  // What is drawn, for tests and accessibility: the groups in order, a
  // cell's place in view coordinates, the canvas size, the cell under the
  // drop-hover look and the bed being dragged.
  const std::vector<WardBlueprintGroup>& groups() const { return groups_; }
  QRectF cellRect(qint64 bedId) const;
  QSizeF canvasSize() const { return canvas_; }
  std::optional<qint64> dropHoverBedId() const { return hoverId_; }
  std::optional<qint64> draggedBedId() const;
  // The text of the drag image while a bed is dragged.
  QString dragText() const;

 Q_SIGNALS:
  // A tap on the cell of `bed`.
  void bedTapped(const hc::Bed& bed);
  // A transfer by drop was answered (after the board's reload).
  void transferFinished(bool transferred);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Cell {
    Bed bed;
    QRectF rect;  // canvas coordinates
  };
  struct Block {
    QRectF rect;
    QString label;
    QString chip;
  };

  void layoutCanvas();
  // The offset that puts the canvas's start edge at the view's (Arabic: right).
  QPointF startShift() const;
  // zoomTransform, then the start edge's offset: canvas to view coordinates.
  QTransform viewTransform() const;
  void placeButtons();
  void applyZoom(const QTransform& transform);
  const Cell* cellAt(const QPointF& viewPoint) const;
  const Cell* cellOf(qint64 bedId) const;
  void paintHeader(QPainter& painter, bool arabic) const;
  void paintBlock(QPainter& painter, const Block& block) const;
  void paintCell(QPainter& painter, const Cell& cell, bool arabic) const;
  void paintDragImage(QPainter& painter, bool arabic) const;
  void endDrag();

  QPointer<IpdNotifier> board_;
  std::vector<Bed> beds_;
  std::vector<WardBlueprintGroup> groups_;
  std::vector<Block> blocks_;
  std::vector<Cell> cells_;
  QRectF header_;
  QSizeF canvas_;
  std::optional<qint64> selectedId_;
  QTransform zoom_;

  // The pointer: what was pressed, where, and what it turned into.
  enum class Press { none, cell, background };
  Press press_ = Press::none;
  std::optional<Bed> pressedBed_;
  QPointF pressPoint_;
  QPointF lastPoint_;
  bool dragging_ = false;
  bool panning_ = false;
  QPointF grabOffset_;  // the pointer's place inside the dragged cell, view scale
  std::optional<qint64> hoverId_;
  bool transferring_ = false;

  QToolButton* zoomIn_;
  QToolButton* zoomOut_;
  QToolButton* zoomReset_;
};

}  // namespace hc
