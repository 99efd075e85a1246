#pragma once
// The Levey-Jennings chart of one control lot's runs: seven reference lines
// (the mean and one to three standard deviations either side) and each run's
// z score as a point, joined in run order.
//
// The geometry is a pure function of the canvas size and the runs
// (geometry()), so it is tested without painting; paint() draws it with
// QPainter. The plot keeps margins of 45 (left, where the labels go), 20
// (right and top) and 30 (bottom); z = +3.5 lies on the top margin and
// z = -3.5 on the bottom one, and a z score beyond that is clamped to it.
// A run without a z score has its slot along the x axis but no point, and
// the series line breaks there.
//
//   LeveyJenningsPainter chart(runs);
//   chart.paint(painter, QSizeF(width(), 280));

#include "features/lab/data/qc_records.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

namespace hc {

class LeveyJenningsPainter {
 public:
  struct SdLine {
    QString label;  // "+3SD" ... "MEAN" ... "-3SD"
    double z = 0;
    QColor color;     // the label's colour; the line is drawn at 40 % of it
    QLineF line;      // from the left margin to the right one
    qreal width = 1;  // 2 for MEAN
    QPointF labelTopLeft;
  };
  struct RunPoint {
    int index = 0;  // the run's place in the list
    QPointF centre;
    qreal radius = 4;
    QColor color;
  };
  struct Geometry {
    std::vector<SdLine> lines;     // the seven, top to bottom
    std::vector<RunPoint> points;  // one per run with a z score
    // The series: one polyline per stretch of consecutive runs with a z score.
    std::vector<std::vector<QPointF>> series;
  };

  explicit LeveyJenningsPainter(std::vector<QcRun> runs);

  // The y of `z` on a canvas `height` high.
  static double yForZ(double z, double height);
  Geometry geometry(const QSizeF& size) const;

  static void drawSdLine(QPainter& painter, const SdLine& line);
  void paint(QPainter& painter, const QSizeF& size) const;
  // The chart follows its screen: every rebuild repaints it.
  bool shouldRepaint(const LeveyJenningsPainter&) const { return true; }

  const std::vector<QcRun>& runs() const { return runs_; }

 private:
  std::vector<QcRun> runs_;
};

}  // namespace hc
