/*
 * Lays the print data of a procedure report out as a one-page, right-to-left PDF and hands it to
 * the A4 print service. printProcedureReport gets the bytes from procedureReportPdf, which opens a
 * PDF writer and passes its painter to drawReport. There the signature goes first, on the bottom
 * edge, and its top sets the limit for everything else, which runs downwards through helpers
 * sharing one ReportCanvas and its y position. Boxes and table rows are sized by paragraph calls
 * that only measure, then painted. No second page is started, so text too long for the space is
 * cut.
 */
#include "features/clinical/ui/procedure_report_pdf.h"

#include "core/print/a4_print_service.h"
#include "core/theme/app_fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kReportBlue(0x0D, 0x47, 0xA1);
const QColor kReportGrey(0x61, 0x61, 0x61);
const QColor kReportRule(0x9E, 0x9E, 0x9E);
const QColor kReportShade(0xEE, 0xEE, 0xEE);

const QString kDefaultClinic = u"المركز الطبي"_s;
const QString kDefaultTitle = u"Echocardiography Report"_s;

// The text form of `key` in `object`; "" when absent or null.
QString reportText(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  return value.is_null() ? QString() : textFormQ(value);
}

// A value of another type, such as a string or an array, counts as absent, so callers can read
// keys from the result without checking it. The reference points into `data` or at the static
// empty object, so `data` has to outlive it.
const Json& reportObject(const Json& data, std::string_view key) {
  static const Json empty = Json::object();
  const Json& value = member(data, key);
  return value.is_object() ? value : empty;
}

// Sizes are in points, which at the writer's 72 dpi are also the units of the positions and widths
// used for drawing.
QFont reportFont(double points, bool bold) {
  QFont font(u"Cairo"_s);
  font.setPointSizeF(points);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

// Draws on the page's content area (points; right to left), top to bottom.
class ReportCanvas {
 public:
  // The painter is borrowed and has to outlive the canvas. Only block, advance and moveTo change
  // y_; paragraph draws where it is told and leaves y_ alone, so helpers that set text side by
  // side finish with moveTo.
  ReportCanvas(QPainter& painter, QRectF area) : painter_(painter), area_(area), y_(area.top()) {}

  double left() const { return area_.left(); }
  double right() const { return area_.right(); }
  double width() const { return area_.width(); }
  double bottom() const { return area_.bottom(); }
  double y() const { return y_; }
  void advance(double by) { y_ += by; }
  void moveTo(double y) { y_ = y; }
  QPainter& painter() { return painter_; }

  // The lines of `text` in `font` wrapped to `width`; `limit` cuts the lines
  // whose bottom would pass it. Answers the height drawn (or, with `draw`
  // false, that would be drawn).
  double paragraph(const QString& text, const QFont& font, const QColor& colour, double x,
                   double top, double width, Qt::Alignment align, double extraSpacing = 0,
                   double limit = 1e9, bool draw = true) {
    if (text.isEmpty()) return 0;
    QString laidOut = text;
    // QTextLayout handles a single paragraph, in which a plain newline does not break the line;
    // the line separator does.
    laidOut.replace(u'\n', QChar::LineSeparator);
    // The device makes the font resolve at the PDF's resolution instead of the screen's, so
    // heights come out in page units.
    QTextLayout layout(laidOut, font, painter_.device());
    // Without AlignAbsolute Qt mirrors left and right for right-to-left text, and Qt::AlignRight
    // would put Arabic on the left.
    QTextOption option(align | Qt::AlignAbsolute);
    // Each text reads in the direction of its first strong letter; the page
    // aligns it to the start side all the same.
    option.setTextDirection(laidOut.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width decides which text falls on the line, so it is set before the line's height is
      // read.
      line.setLineWidth(width);
      if (top + height + line.height() > limit) break;
      line.setPosition(QPointF(0, height));
      height += line.height() + extraSpacing;
      lines.push_back(line);
    }
    layout.endLayout();
    // Spacing belongs between lines only: three lines of 20 with spacing 2 add up to 66, and
    // taking the last 2 off gives 64.
    if (!lines.empty()) height -= extraSpacing;
    if (draw) {
      painter_.setPen(colour);
      // The lines refer to data held by `layout`, so they are drawn while it is still alive.
      for (const QTextLine& line : lines) line.draw(&painter_, QPointF(x, top));
    }
    return height;
  }

  // One paragraph across the content width, from the start side, moving down.
  void block(const QString& text, const QFont& font, const QColor& colour, double limit,
             double extraSpacing = 0) {
    // Only the height really drawn is added. Calls to advance go on regardless, so y_ may pass the
    // limit; from there on each block draws nothing and adds 0.
    y_ += paragraph(text, font, colour, left(), y_, width(), Qt::AlignRight, extraSpacing, limit);
  }

  // horizontalAdvance takes no account of line breaks, so each line is measured by itself and the
  // widest counts.
  double textWidth(const QString& text, const QFont& font) const {
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
      widest = std::max(widest, QFontMetricsF(font, painter_.device()).horizontalAdvance(line));
    return widest;
  }

 private:
  QPainter& painter_;
  QRectF area_;
  double y_;
};

// Save and restore keep the box's pen and brush from leaking into whatever is drawn next.
void roundedBox(QPainter& painter, const QRectF& box, double radius, const QPen& pen,
                const QBrush& fill) {
  painter.save();
  painter.setPen(pen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);
  painter.restore();
}

// The facility and doctor at the start side, the report's label box at the
// other end.
void drawHeader(ReportCanvas& canvas, const Json& clinic, const Json& doctor) {
  const double top = canvas.y();
  const double column = canvas.width() * 0.62;
  const double x = canvas.right() - column;
  QString clinicName = reportText(clinic, "name");
  if (clinicName.isEmpty()) clinicName = kDefaultClinic;
  // `height` sums the column's paragraphs as they are drawn, each starting where the one before
  // ended. An empty doctor name or specialty adds 0 and leaves no gap.
  double height = canvas.paragraph(clinicName, reportFont(18, true), kReportBlue, x, top, column,
                                   Qt::AlignRight);
  height += canvas.paragraph(reportText(doctor, "name"), reportFont(13, true), Qt::black, x,
                             top + height, column, Qt::AlignRight);
  height += canvas.paragraph(reportText(doctor, "specialty"), reportFont(11, false), kReportGrey, x,
                             top + height, column, Qt::AlignRight);

  const QString label = u"تقرير فحص سريري تخصصي\nPROCEDURE REPORT"_s;
  const QFont labelFont = reportFont(11, true);
  // The 36 is 12 of padding on each side plus 12 of slack: the text gets boxWidth - 24, which is
  // 12 more than its widest line, so rounding does not wrap it.
  const double boxWidth = canvas.textWidth(label, labelFont) + 36;
  const double textHeight = canvas.paragraph(label, labelFont, kReportBlue, 0, 0, boxWidth - 24,
                                             Qt::AlignHCenter, 0, 1e9, false);
  const double boxHeight = textHeight + 16;
  // Centres the box on the text column: a column 70 high and a box 50 high move it down by 10. A
  // box taller than the column starts at `top` instead of rising above it.
  const double boxTop = top + std::max(0.0, (height - boxHeight) / 2);
  const QRectF box(canvas.left(), boxTop, boxWidth, boxHeight);
  roundedBox(canvas.painter(), box, 8, QPen(kReportBlue, 1.5), Qt::NoBrush);
  canvas.paragraph(label, labelFont, kReportBlue, box.left() + 12, box.top() + 8, boxWidth - 24,
                   Qt::AlignHCenter);
  // Either side may be the taller one, so the next part starts below the lower of the two.
  canvas.moveTo(std::max(top + height, box.bottom()));
}

// A value inside an Arabic label, kept in its own reading direction.
QString isolated(const QString& value) {
  // The first strong letter between the two isolate marks sets the direction of the value, and the
  // closing mark ends its effect. This keeps a Latin name or a number from reordering the label
  // and the slash around it.
  return QChar(0x2068) + value + QChar(0x2069);
}

// The patient, age and gender, and date, spread across a light-grey box.
void drawPatientBox(ReportCanvas& canvas, const Json& patient, const QString& date) {
  const QString name = u"المريض: "_s + isolated(reportText(patient, "name"));
  const QString ageGender = u"العمر/الجنس: "_s + isolated(reportText(patient, "age")) + u" / "_s +
                            isolated(reportText(patient, "gender"));
  const QString when = u"التاريخ: "_s + isolated(date);
  // Three equal columns inside 10 of padding at each end: a width of 500 gives 160 each, starting
  // 10, 170 and 330 from the left edge.
  const double third = (canvas.width() - 20) / 3;
  const double top = canvas.y();
  const double inner = top + 10;
  const QFont bold = reportFont(11, true);
  const QFont regular = reportFont(10, false);
  // The shade has to be painted under the text, so the tallest of the three is found first, with
  // the same fonts and width as the drawing below.
  const double height = std::max(
      {canvas.paragraph(name, bold, Qt::black, 0, 0, third, Qt::AlignRight, 0, 1e9, false),
       canvas.paragraph(ageGender, regular, Qt::black, 0, 0, third, Qt::AlignHCenter, 0, 1e9,
                        false),
       canvas.paragraph(when, regular, Qt::black, 0, 0, third, Qt::AlignLeft, 0, 1e9, false)});
  roundedBox(canvas.painter(), QRectF(canvas.left(), top, canvas.width(), height + 20), 6,
             Qt::NoPen, kReportShade);
  canvas.paragraph(name, bold, Qt::black, canvas.right() - 10 - third, inner, third,
                   Qt::AlignRight);
  canvas.paragraph(ageGender, regular, Qt::black, canvas.left() + 10 + third, inner, third,
                   Qt::AlignHCenter);
  canvas.paragraph(when, regular, Qt::black, canvas.left() + 10, inner, third, Qt::AlignLeft);
  canvas.moveTo(top + height + 20);
}

// Two rows: the measurement names over their values, the first column at the
// start side.
void drawMetricsTable(ReportCanvas& canvas, const Json& metrics) {
  std::vector<std::pair<QString, QString>> cells;
  for (const auto& [name, value] : metrics.items())
    cells.emplace_back(QString::fromStdString(name),
                       value.is_null() ? QString() : textFormQ(value));
  // Needs at least one metric, or this divides by zero; drawReport skips the table when there are
  // none.
  const double columnWidth = canvas.width() / static_cast<double>(cells.size());
  const QFont bold = reportFont(10, true);
  const QFont regular = reportFont(10, false);
  double namesHeight = 0;
  double valuesHeight = 0;
  for (const auto& [name, value] : cells) {
    namesHeight =
        std::max(namesHeight, canvas.paragraph(name, bold, Qt::black, 0, 0, columnWidth - 10,
                                               Qt::AlignHCenter, 0, 1e9, false));
    valuesHeight =
        std::max(valuesHeight, canvas.paragraph(value, regular, Qt::black, 0, 0, columnWidth - 10,
                                                Qt::AlignHCenter, 0, 1e9, false));
  }
  const double top = canvas.y();
  const double namesRow = namesHeight + 10;
  // paragraph answers 0 for empty text, so the font height keeps this row open when all values are
  // empty.
  const double valuesRow = std::max(valuesHeight, QFontMetricsF(regular).height()) + 10;
  QPainter& painter = canvas.painter();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Columns run from right to left: with seven columns of 70, the first starts 70 left of the
    // right edge and the last 490, which is the left edge.
    const double x = canvas.right() - static_cast<double>(i + 1) * columnWidth;
    const QRectF nameCell(x, top, columnWidth, namesRow);
    const QRectF valueCell(x, top + namesRow, columnWidth, valuesRow);
    painter.fillRect(nameCell, kReportShade);
    // Set anew for each column, because paragraph leaves the painter with the text colour as its
    // pen.
    painter.setPen(QPen(kReportRule, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(nameCell);
    painter.drawRect(valueCell);
    canvas.paragraph(cells[i].first, bold, Qt::black, x + 5, top + 5, columnWidth - 10,
                     Qt::AlignHCenter);
    canvas.paragraph(cells[i].second, regular, Qt::black, x + 5, top + namesRow + 5,
                     columnWidth - 10, Qt::AlignHCenter);
  }
  canvas.moveTo(top + namesRow + valuesRow);
}

// The signature at the start side and the stamp box at the other end, on the
// bottom edge of the content. Answers the top of the block.
double drawSignature(ReportCanvas& canvas, const Json& doctor) {
  const QString caption = u"توقيع وختم الطبيب المعالج"_s;
  const QString name = reportText(doctor, "name");
  const double column = canvas.width() * 0.5;
  const double captionHeight = canvas.paragraph(caption, reportFont(11, true), Qt::black, 0, 0,
                                                column, Qt::AlignRight, 0, 1e9, false);
  const double nameHeight = canvas.paragraph(name, reportFont(10, false), Qt::black, 0, 0, column,
                                             Qt::AlignRight, 0, 1e9, false);
  const double bottom = canvas.bottom();
  // Worked out upwards from the bottom edge, so a caption or name that wraps pushes the block up
  // instead of off the page. The canvas's y position is not touched.
  const double columnTop = bottom - captionHeight - nameHeight;
  canvas.paragraph(caption, reportFont(11, true), Qt::black, canvas.right() - column, columnTop,
                   column, Qt::AlignRight);
  canvas.paragraph(name, reportFont(10, false), Qt::black, canvas.right() - column,
                   columnTop + captionHeight, column, Qt::AlignRight);

  const QRectF stamp(canvas.left(), bottom - 55, 90, 55);
  roundedBox(canvas.painter(), stamp, 6, QPen(kReportBlue, 1), Qt::NoBrush);
  const QString seal = u"[ختم إلكتروني معتمد]"_s;
  const QFont sealFont = reportFont(8, false);
  // The width of 82 is the stamp's 90 less 4 on each side; the measured height then centres the
  // text vertically.
  const double sealHeight =
      canvas.paragraph(seal, sealFont, kReportBlue, 0, 0, 82, Qt::AlignHCenter, 0, 1e9, false);
  canvas.paragraph(seal, sealFont, kReportBlue, stamp.left() + 4,
                   stamp.top() + (stamp.height() - sealHeight) / 2, 82, Qt::AlignHCenter);
  // With a caption of 20 and a name of 18 the column starts 38 above the bottom and the stamp 55,
  // so the stamp's top is answered.
  return std::min(columnTop, stamp.top());
}

void drawReport(QPainter& painter, QRectF area, const Json& data) {
  const Json& metrics = reportObject(data, "metrics");
  const Json& patient = reportObject(data, "patient");
  const Json& doctor = reportObject(data, "doctor");
  const Json& clinic = reportObject(data, "clinic");
  QString title = reportText(data, "report_title");
  // Only an absent or null title gets the default. An empty one stays empty and takes no height,
  // unlike an empty clinic name, which is replaced.
  if (!has(data, "report_title") || member(data, "report_title").is_null()) title = kDefaultTitle;

  ReportCanvas canvas(painter, area);
  // Drawn before the clip is set, which would otherwise hide it. The 8 keeps a gap between the
  // body and the signature.
  const double bodyLimit = drawSignature(canvas, doctor) - 8;
  // Whatever does not fit above the signature is cut there.
  painter.save();
  // The header, patient box and metrics table pass no limit to paragraph, so only this clip stops
  // them. The blocks drop whole lines at the same height, so their text is not sliced through.
  painter.setClipRect(QRectF(area.left(), area.top(), area.width(), bodyLimit - area.top()));

  drawHeader(canvas, clinic, doctor);
  canvas.advance(12);
  painter.setPen(QPen(kReportBlue, 1));
  painter.drawLine(QPointF(canvas.left(), canvas.y()), QPointF(canvas.right(), canvas.y()));
  canvas.advance(8);
  drawPatientBox(canvas, patient, reportText(data, "date"));
  canvas.advance(16);
  canvas.block(title, reportFont(15, true), kReportBlue, bodyLimit);
  canvas.advance(10);
  if (!metrics.empty()) {
    canvas.block(u"القياسات الفنية المسجلة (Technical Measurements):"_s, reportFont(11, true),
                 Qt::black, bodyLimit);
    canvas.advance(4);
    drawMetricsTable(canvas, metrics);
    canvas.advance(14);
  }
  canvas.block(u"المشاهدات السريرية (Clinical Findings):"_s, reportFont(11, true), kReportBlue,
               bodyLimit);
  canvas.block(reportText(data, "findings"), reportFont(11, false), Qt::black, bodyLimit, 2);
  canvas.advance(10);
  canvas.block(u"الخلاصة والتشخيص (Impression & Conclusion):"_s, reportFont(11, true), kReportBlue,
               bodyLimit);
  canvas.block(reportText(data, "conclusion"), reportFont(11, true), Qt::black, bodyLimit);
  canvas.advance(10);
  canvas.block(u"التوصيات والمتابعة (Recommendations):"_s, reportFont(11, true), Qt::black,
               bodyLimit);
  canvas.block(reportText(data, "recommendations"), reportFont(11, false), Qt::black, bodyLimit);
  painter.restore();
}

}  // namespace

// Serves as both the PDF's title and the print job's name. A missing patient or an empty name
// gives the plain form without the dash.
QString procedureReportJobName(const Json& printData) {
  const QString patient = reportText(reportObject(printData, "patient"), "name");
  return patient.isEmpty() ? u"Procedure Report"_s : u"Procedure Report - "_s + patient;
}

QByteArray procedureReportPdf(const Json& printData) {
  // Comes before any layout, as reportFont asks for Cairo by name and Qt quietly substitutes
  // another family when it is not available.
  loadAppFonts();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one device unit is one point
    writer.setCreator(u"Procedure report"_s);
    writer.setTitle(procedureReportJobName(printData));
    const QMarginsF margins(kReportPageMargin, kReportPageMargin, kReportPageMargin,
                            kReportPageMargin);
    // ExactMatch keeps the given size from being snapped to a standard size close to it. The
    // layout is set before the painter opens the first page.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kReportPageWidth, kReportPageHeight),
                                               QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, margins, QPageLayout::Point));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(Qt::RightToLeft);
    // The writer's width and height leave out the margins, and its origin is their inner corner,
    // so only the content inset is still to be taken off each side.
    const QRectF page(0, 0, writer.width(), writer.height());
    drawReport(painter,
               page.adjusted(kReportContentInset, kReportContentInset, -kReportContentInset,
                             -kReportContentInset),
               printData);
    // Ending the painter completes the document in the buffer. This and the end of the writer's
    // scope come before `bytes` is returned.
    painter.end();
  }
  return bytes;
}

// The data is taken by value so that the coroutine owns it while suspended, even when the caller
// passed a temporary. `document` also lives in the coroutine until the print job has answered, and
// that answer is passed on unchanged.
QCoro::Task<bool> printProcedureReport(Json printData) {
  const QByteArray document = procedureReportPdf(printData);
  co_return co_await a4PrintService().printPdf(document, procedureReportJobName(printData));
}

}  // namespace hc
