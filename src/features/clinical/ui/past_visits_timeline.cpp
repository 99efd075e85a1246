/*
 * Builds a patient's visit history as one scrollable column, entirely in the constructor.
 * pastVisitEntry first reduces each JSON record to plain texts and optional ids, and the ids then
 * decide which buttons the card gets. A click hands its id to printReport, which prints a server
 * page, or to viewRecord, which pushes an in-app route. Nothing is rebuilt afterwards, so other
 * records or another interface language need a new widget. The only state kept is the router
 * getter, which is asked again on each click.
 */
#include "features/clinical/ui/past_visits_timeline.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/print/a4_document_printer.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/ui/workspace_item_tile.h"
#include "shell/navigation/router.h"
#include "shell/print/print_document_action.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kNoPastVisits{u"لا يوجد سجل زيارات سابق."_s, u"No past visit history found."_s};
const Bilingual kPrintPastReport{u"طباعة التقرير"_s, u"Print Report"_s};
const Bilingual kViewPastRecord{u"عرض السجل"_s, u"View Record"_s};

// The entry's dot: brand blue with a white rim.
class TimelineDot final : public QWidget {
 public:
  explicit TimelineDot(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(currentTheme().colors.primary);
    // The 3 px pen is centred on the ellipse's edge, so half of it falls outside. Insetting the 16
    // px box by 1.5 on each side leaves a 13 px ellipse whose rim ends exactly at the widget's
    // border; without the inset the rim would be clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
  }
};

// Gives no value for a null id or one that does not read as a whole number. The caller then leaves
// out the button that needs it, and the rest of the entry still shows.
std::optional<qint64> pastVisitId(const Json& object) {
  const Json& id = member(object, "id");
  if (id.is_null()) return std::nullopt;
  const std::optional<long long> value = readIntegerText(id);
  if (!value) return std::nullopt;
  return static_cast<qint64>(*value);
}

}  // namespace

PastVisitEntry pastVisitEntry(const Json& record) {
  const Json& appointment = member(record, "appointment");
  PastVisitEntry entry;
  if (const Json& date = member(appointment, "date"); !date.is_null()) {
    entry.date = textFormQ(date);
  } else if (const Json& created = member(record, "created_at"); !created.is_null()) {
    const QString text = textFormQ(created);
    // Keeps the day of a timestamp: in "2024-05-01T09:30:00" the T is at 10, so the first 10
    // characters, "2024-05-01", remain. A text without a T is kept whole.
    const qsizetype t = text.indexOf(u'T');
    entry.date = t < 0 ? text : text.left(t);
  }
  entry.diagnosis = textOr(record, "primary_diagnosis", u"No Diagnosis"_s);
  // Trimming turns notes made only of spaces into an empty text, which is what the constructor
  // tests before it adds a notes label.
  entry.notes = textOr(record, "treatment_notes").trimmed();
  // Both ids have the same type, so the compiler would not catch a swap: the report address needs
  // the record's id and the workspace route the appointment's.
  entry.recordId = pastVisitId(record);
  entry.visitId = pastVisitId(appointment);
  return entry;
}

PastVisitsTimeline::PastVisitsTimeline(const std::vector<Json>& pastRecords,
                                       std::function<Router*()> router, QWidget* parent)
    : QScrollArea(parent), router_(std::move(router)) {
  setObjectName(u"pastVisitsTimeline"_s);
  // Lets the content follow the viewport's size. The word-wrapped labels need its width, and the
  // stretches need its height to centre the empty state.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  const bool arabic = isArabicUi();
  const Theme& theme = currentTheme();
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);

  if (pastRecords.empty()) {
    column->addStretch(1);
    auto* badge = new QLabel(content);
    badge->setObjectName(u"emptyTimelineIcon"_s);
    badge->setFixedSize(72, 72);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(materialIcon(u"history", theme.colors.primary).pixmap(36, 36));
    // A radius of 36 is half the fixed 72 px side, which makes the badge a circle; change both
    // together.
    badge->setStyleSheet(u"QLabel { background: %1; border-radius: 36px; }"_s.arg(
        withOpacity(theme.colors.primary, 0.1).name(QColor::HexArgb)));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* text = new QLabel(kNoPastVisits.pick(arabic), content);
    text->setObjectName(u"emptyTimeline"_s);
    text->setFont(interfaceFont(15, QFont::Bold));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    setWidget(content);
    return;
  }

  column->setContentsMargins(24, 24, 24, 24);
  // The entries must touch for the rail to look unbroken, so the gap between cards is made inside
  // each entry, by the card column's bottom margin.
  column->setSpacing(0);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(12);
  for (std::size_t i = 0; i < pastRecords.size(); ++i) {
    const PastVisitEntry entry = pastVisitEntry(pastRecords[i]);
    auto* item = new QWidget(content);
    item->setObjectName(u"timelineEntry"_s);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto* rail = new QVBoxLayout;
    rail->setSpacing(0);
    rail->addWidget(new TimelineDot(item), 0, Qt::AlignHCenter);
    // With three records, entries 0 and 1 get a line and entry 2 gets a stretch instead, which
    // holds its dot at the top.
    if (i + 1 < pastRecords.size()) {
      auto* line = new QFrame(item);
      line->setObjectName(u"timelineLine"_s);
      line->setFixedWidth(2);
      // A plain QFrame draws no background of its own, so the line's colour shows only through the
      // auto-filled Window role set below.
      line->setAutoFillBackground(true);
      QPalette palette = line->palette();
      palette.setColor(QPalette::Window, theme.colors.faintOutline);
      line->setPalette(palette);
      rail->addWidget(line, 1, Qt::AlignHCenter);
    } else {
      rail->addStretch(1);
    }
    row->addLayout(rail);

    auto* card = new QFrame(item);
    styleAsCard(card);
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(6);
    auto* date = new QLabel(entry.date, card);
    date->setObjectName(u"visitDate"_s);
    date->setFont(fixed);
    alignToReadingSide(date);
    setTextColor(date, theme.colors.subdued);
    body->addWidget(date);
    auto* diagnosis = new QLabel(entry.diagnosis, card);
    diagnosis->setObjectName(u"visitDiagnosis"_s);
    diagnosis->setFont(interfaceFont(18, QFont::Bold));
    diagnosis->setWordWrap(true);
    alignToReadingSide(diagnosis);
    setTextColor(diagnosis, theme.colors.primary);
    body->addWidget(diagnosis);
    if (!entry.notes.isEmpty()) {
      auto* notes = new QLabel(entry.notes, card);
      notes->setObjectName(u"visitNotes"_s);
      notes->setWordWrap(true);
      // Caps the label at three lines of its current font, for example 51 px at a line spacing of
      // 17. Top alignment makes the first lines the visible ones.
      notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 3);
      alignToReadingSide(notes, Qt::AlignTop);
      body->addWidget(notes);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    if (entry.recordId) {
      auto* print = new QPushButton(materialIcon(u"print", theme.colors.primary),
                                    kPrintPastReport.pick(arabic), card);
      print->setObjectName(u"printReportButton"_s);
      styleAsOutlinedButton(print);
      // The entry lives for one pass of the loop only, so the click handler captures a copy of the
      // id.
      const qint64 id = *entry.recordId;
      connect(print, &QPushButton::clicked, this, [this, id] { printReport(id); });
      buttons->addWidget(print);
    }
    if (entry.visitId) {
      auto* view = new QPushButton(materialIcon(u"visibility", theme.colors.onPrimary),
                                   kViewPastRecord.pick(arabic), card);
      view->setObjectName(u"viewRecordButton"_s);
      const qint64 id = *entry.visitId;
      connect(view, &QPushButton::clicked, this, [this, id] { viewRecord(id); });
      buttons->addWidget(view);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    auto* cardColumn = new QVBoxLayout;
    // The 24 px lie inside the entry, so the rail's line runs through them to the next dot. The
    // last entry has nothing below it and gets 0.
    cardColumn->setContentsMargins(0, 0, 0, i + 1 < pastRecords.size() ? 24 : 0);
    cardColumn->addWidget(card);
    row->addLayout(cardColumn, 1);
    column->addWidget(item);
  }
  column->addStretch(1);
  setWidget(content);
}

void PastVisitsTimeline::printReport(qint64 recordId) {
  const QString address = serverWebBase() + u"/clinic/print/medical-report/"_s +
                          pathSegment(QString::number(recordId)) + u'/';
  // The QPointer becomes null if the timeline is destroyed before the lambda runs, so the print
  // call then receives nullptr and not a dangling pointer.
  launch([screen = QPointer<QWidget>(this), address] {
    return printDocumentFromScreen(screen.data(), address);
  });
}

void PastVisitsTimeline::viewRecord(qint64 visitId) {
  // Tests the getter before calling it, because an empty std::function throws when called. With no
  // getter or no router the click does nothing.
  if (Router* router = router_ ? router_() : nullptr)
    router->push(u"/doctor/workspace/"_s + pathSegment(QString::number(visitId)));
}

}  // namespace hc
