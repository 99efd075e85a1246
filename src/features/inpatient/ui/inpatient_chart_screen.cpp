/*
 * Displays one admission's chart in three tabs, filled from the notifier's state. The constructor
 * builds an empty frame of a ring page and three scrolling columns, and asks for the chart after
 * the first frame. When stateChanged or a language change arrives, render either shows the ring or
 * empties the columns and fills them again from the chart. The helpers above the class methods
 * build the labels, cards and tabs, and render passes them texts in which "--" stands for a
 * missing value.
 */
#include "features/inpatient/ui/inpatient_chart_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kChartOverview{u"نظرة عامة"_s, u"Overview"_s};
const Bilingual kChartVitals{u"سجل العلامات الحيوية"_s, u"Vitals Timeline"_s};
const Bilingual kChartMedications{u"الأدوية"_s, u"Medications"_s};
const Bilingual kChartLocation{u"الموقع"_s, u"Location"_s};
const Bilingual kChartDoctor{u"الطبيب المعالج"_s, u"Admitting Doctor"_s};
const Bilingual kChartReason{u"سبب التنويم"_s, u"Reason for Admission"_s};
const Bilingual kChartAlerts{u"تنبيهات سريرية"_s, u"CLINICAL ALERTS"_s};
// The two alert prefixes end in a space because the patient's own text is joined straight on.
const Bilingual kChartAllergies{u"الحساسية: "_s, u"Allergies: "_s};
const Bilingual kChartChronic{u"أمراض مزمنة: "_s, u"Chronic: "_s};
const Bilingual kChartNoRounds{u"لم يتم تسجيل علامات حيوية بعد."_s,
                               u"No bedside vitals recorded yet."_s};
const Bilingual kChartNoMedications{u"لا توجد وصفات طبية نشطة للمنوم."_s,
                                    u"No active inpatient prescriptions."_s};
// These are fixed colours, not theme colours; paler tints for icon boxes and the alert card are
// derived from them with withOpacity.
const QColor kChartBlue(0x00, 0x88, 0xFE);
const QColor kChartGreen(0x16, 0xC6, 0x0C);
const QColor kChartOrange(0xF4, 0x92, 0x0A);
const QColor kChartRed(0xD6, 0x3B, 0x3B);
const QColor kChartPurple(0x8E, 0x44, 0xAD);

// A round's time in local time; as written (date, then hours and minutes)
// when it is no instant; "--" when missing.
QString chartRoundTime(const Json& round) {
  // At UTC+3, "2024-05-01T22:15:00Z" becomes "2024-05-02 01:15": the date moves along with the
  // hour, which is why both are shown.
  const QString text = inpatientShownText(round, "recorded_at");
  if (text == u"--"_s) return text;
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (instant.isValid()) return instant.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
  // For text Qt can't parse, such as "2024-02-30T08:30:00", the part after "T" is cut to "08:30"
  // and joined to the part before it, giving "2024-02-30 08:30". Without a "T" there is no time
  // part and the whole text is returned.
  const QString time = text.section(u'T', 1).left(5);
  return time.isEmpty() ? text : text.section(u'T', 0, 0) + u' ' + time;
}

// The common label of the cards. The optional name becomes the object name; without it the label
// stays unnamed.
QLabel* chartLabel(const QString& text, QWidget* parent, int size, int weight, const QColor& colour,
                   const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  if (!name.isEmpty()) label->setObjectName(name);
  // Notes and names from the record can hold characters such as "<"; plain text shows them as
  // typed, where QLabel's automatic mode might read them as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, colour);
  return label;
}

// With a null parent the card belongs to nobody until it is added to a column, whose widget then
// becomes its parent.
QFrame* chartCard(QWidget* parent, const QString& name) {
  auto* card = new QFrame(parent);
  card->setObjectName(name);
  styleAsCard(card);
  return card;
}

// A row of icon, small caption and bold value. The value label's object name is derived from the
// card's, so "chartLocation" holds a "chartLocationValue".
QWidget* chartInfoCard(const QString& icon, const QColor& colour, const QString& label,
                       const QString& value, const QString& name) {
  const Theme& theme = currentTheme();
  QFrame* card = chartCard(nullptr, name);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  auto* box = new QLabel(card);
  box->setFixedSize(40, 40);
  box->setAlignment(Qt::AlignCenter);
  box->setPixmap(materialIconPixmap(icon, colour, 22, card->devicePixelRatioF()));
  // The box behind the icon is the icon's own colour at 12 percent opacity, so one colour argument
  // sets both.
  box->setStyleSheet(
      u"background: %1; border-radius: 10px;"_s.arg(styleSheetColor(withOpacity(colour, 0.12))));
  row->addWidget(box);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(chartLabel(label, card, 12, QFont::Normal, theme.colors.subdued));
  texts->addWidget(
      chartLabel(value, card, 15, QFont::Bold, theme.colors.onSurface, name + u"Value"_s));
  row->addLayout(texts, 1);
  return card;
}

// A scrolling tab whose column the screen fills.
QWidget* chartTab(QVBoxLayout** column, const QString& name) {
  // Two results come back: the scroll area as the return value, for the tab widget, and the page's
  // layout through the column argument, for render to fill.
  auto* page = new QWidget;
  *column = new QVBoxLayout(page);
  (*column)->setContentsMargins(16, 16, 16, 16);
  (*column)->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(name);
  // The page must have its layout by now, as QScrollArea requires for a widget it is given; it
  // also takes ownership of the page.
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

// Made without a parent, so the caller must add it to a layout at once.
QLabel* chartEmpty(const QString& text, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  applyTextStyle(label, TextRole::titleMedium, ColorRole::subdued);
  return label;
}

}  // namespace

// Only the frame is built here. The title and tab names stay empty until render has a chart to
// show.
InpatientChartScreen::InpatientChartScreen(InpatientNotifier& inpatients, qint64 admissionId,
                                           QWidget* parent)
    : QWidget(parent), inpatients_(inpatients), admissionId_(admissionId) {
  setObjectName(u"inpatientChartScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(u"inpatientChartBar"_s);
  styleAsAppBar(bar);
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 0, 16, 0);
  title_ = new QLabel(bar);
  title_->setObjectName(u"inpatientChartTitle"_s);
  title_->setTextFormat(Qt::PlainText);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  column->addWidget(bar);

  content_ = new QStackedWidget(this);
  loading_ = new QWidget(content_);
  loading_->setObjectName(u"inpatientChartLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(currentTheme().colors.primary, 40, loading_), 0,
                           Qt::AlignCenter);
  // The first page added to a QStackedWidget becomes the current one, so the ring is up before any
  // state arrives.
  content_->addWidget(loading_);
  tabs_ = new QTabWidget(content_);
  tabs_->setObjectName(u"inpatientChartTabs"_s);
  // The tab order is fixed by these three calls; render names the tabs by index 0, 1 and 2 and
  // must be changed with them.
  tabs_->addTab(chartTab(&overview_, u"inpatientChartOverview"_s), QString());
  tabs_->addTab(chartTab(&vitals_, u"inpatientChartVitals"_s), QString());
  tabs_->addTab(chartTab(&medications_, u"inpatientChartMedications"_s), QString());
  content_->addWidget(tabs_);
  column->addWidget(content_, 1);

  // Connected before the load is started below, so the change of state that the load causes
  // reaches render.
  connect(&inpatients_, &InpatientNotifier::stateChanged, this, &InpatientChartScreen::render);
  followLanguage(this, [this] { render(); });
  runAfterFirstFrame(this, [this] { fireAndForget(inpatients_.loadChart(admissionId_)); });
}

// Rebuilds all three tabs on each call that has a chart, with no check for equal data. No pointer
// to a card may therefore be kept between calls.
void InpatientChartScreen::render() {
  const InpatientState& state = inpatients_.state();
  const QString code = currentLanguageCode();
  // Returning here leaves the old cards in the hidden tabs until the next full pass. The title is
  // cleared because the bar stays visible and would otherwise keep the previous patient's name
  // above the ring.
  if (state.isLoading || !state.chart) {
    title_->clear();
    content_->setCurrentWidget(loading_);
    return;
  }
  const Theme& theme = currentTheme();
  // A reference into the notifier's state, used within this call alone; the labels hold the texts
  // made from it.
  const Json& chart = *state.chart;
  const Json& patient = member(chart, "patient");
  title_->setText(inpatientShownText(patient, "full_name") + u" - Chart"_s);
  tabs_->setTabText(0, kChartOverview.pick(code));
  tabs_->setTabText(1, kChartVitals.pick(code));
  tabs_->setTabText(2, kChartMedications.pick(code));
  // All three columns are emptied together before any is filled, stretches included, or the new
  // cards would follow the old ones.
  for (QVBoxLayout* layout : {overview_, vitals_, medications_}) clearLayout(layout);

  // Ward "ICU" and bed "4" read "ICU • Bed 4"; if one is missing, "--" stands in its place.
  overview_->addWidget(chartInfoCard(u"local_hospital"_s, kChartBlue, kChartLocation.pick(code),
                                     inpatientShownText(chart, "ward_name") + u" • Bed "_s +
                                         inpatientShownText(chart, "bed_number"),
                                     u"chartLocation"_s));
  overview_->addWidget(chartInfoCard(u"medical_services"_s, kChartGreen, kChartDoctor.pick(code),
                                     u"Dr. "_s + inpatientShownText(chart, "admitting_doctor_name"),
                                     u"chartDoctor"_s));
  overview_->addWidget(chartInfoCard(u"assignment_late"_s, kChartOrange, kChartReason.pick(code),
                                     inpatientShownText(chart, "admission_reason"),
                                     u"chartReason"_s));
  const QString allergies = inpatientShownText(patient, "allergies");
  const QString chronic = inpatientShownText(patient, "chronic_conditions");
  // The alert card appears when at least one of the two texts is present. With allergies
  // "Penicillin" and chronic conditions "--" it has the heading and one line; with both "--" there
  // is no card at all.
  if (allergies != u"--"_s || chronic != u"--"_s) {
    QFrame* alert = chartCard(nullptr, u"chartAlerts"_s);
    // The rule names the card by its object name, so the fill and border apply to the card and not
    // to the labels inside it. Renaming the card means changing the selector too.
    alert->setStyleSheet(
        u"#chartAlerts { background: %1; border: 1px solid %2;"
        u" border-radius: 12px; }"_s.arg(styleSheetColor(withOpacity(kChartRed, 0.08)),
                                         styleSheetColor(withOpacity(kChartRed, 0.4))));
    auto* lines = new QVBoxLayout(alert);
    lines->setContentsMargins(14, 12, 14, 12);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(alert);
    icon->setPixmap(materialIconPixmap(u"warning", kChartRed, 20, devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(chartLabel(kChartAlerts.pick(code), alert, 14, QFont::Bold, kChartRed), 1);
    lines->addLayout(heading);
    if (allergies != u"--"_s) {
      lines->addWidget(chartLabel(kChartAllergies.pick(code) + allergies, alert, 14, QFont::Bold,
                                  kChartRed, u"chartAllergies"_s));
    }
    if (chronic != u"--"_s) {
      lines->addWidget(chartLabel(kChartChronic.pick(code) + chronic, alert, 14, QFont::Bold,
                                  kChartRed, u"chartChronic"_s));
    }
    overview_->addWidget(alert);
  }
  overview_->addStretch(1);

  const Json& rounds = member(chart, "ward_rounds");
  // A missing or null list counts as no rounds. The array test also keeps the loop from walking
  // the values of an object as if they were rounds.
  if (!rounds.is_array() || rounds.empty()) {
    // The stretch of 1 lets the label fill the tab, so its text sits in the middle; the branch
    // with cards adds a trailing stretch instead.
    vitals_->addWidget(chartEmpty(kChartNoRounds.pick(code), u"chartNoRounds"_s), 1);
  } else {
    // Rounds appear in the order the chart lists them; nothing is sorted here.
    for (const Json& round : rounds) {
      QFrame* card = chartCard(nullptr, u"chartRound"_s);
      auto* lines = new QVBoxLayout(card);
      lines->setContentsMargins(14, 12, 14, 12);
      auto* head = new QHBoxLayout;
      head->addWidget(chartLabel(chartRoundTime(round), card, 14, QFont::Bold, kChartBlue), 1);
      head->addWidget(chartLabel(inpatientShownText(round, "recorded_by_name"), card, 12,
                                 QFont::Normal, theme.colors.subdued));
      lines->addLayout(head);
      auto* divider = new QFrame(card);
      divider->setFrameShape(QFrame::HLine);
      lines->addWidget(divider);
      // Units and separators are fixed, so pressures 120 and 80 read "BP: 120/80" and a missing
      // temperature reads "Temp: --°C". The runs of spaces between readings survive because
      // chartLabel sets plain text.
      const QString values = u"Temp: "_s + inpatientShownText(round, "temperature") +
                             u"°C    BP: "_s + inpatientShownText(round, "systolic_bp") + u'/' +
                             inpatientShownText(round, "diastolic_bp") + u"    HR: "_s +
                             inpatientShownText(round, "pulse_rate") + u" bpm    SpO2: "_s +
                             inpatientShownText(round, "oxygen_saturation") + u'%';
      lines->addWidget(
          chartLabel(values, card, 14, QFont::Bold, theme.colors.onSurface, u"chartRoundValues"_s));
      QLabel* notes = chartLabel(u"Notes: "_s + inpatientShownText(round, "clinical_notes"), card,
                                 13, QFont::Normal, theme.colors.subdued);
      // chartLabel has no italic option, so its font is copied, changed and set back, which keeps
      // the size and weight.
      QFont italic = notes->font();
      italic.setItalic(true);
      notes->setFont(italic);
      lines->addWidget(notes);
      vitals_->addWidget(card);
    }
    vitals_->addStretch(1);
  }

  const Json& medications = member(chart, "active_medications");
  // Same test as for the rounds: whatever isn't a filled array gets the empty label.
  if (!medications.is_array() || medications.empty()) {
    medications_->addWidget(chartEmpty(kChartNoMedications.pick(code), u"chartNoMedications"_s), 1);
  } else {
    for (const Json& medication : medications) {
      QFrame* card = chartCard(nullptr, u"chartMedication"_s);
      auto* row = new QHBoxLayout(card);
      row->setContentsMargins(14, 12, 14, 12);
      auto* icon = new QLabel(card);
      icon->setPixmap(materialIconPixmap(u"medication", kChartPurple, 24, devicePixelRatioF()));
      row->addWidget(icon);
      auto* texts = new QVBoxLayout;
      texts->addWidget(chartLabel(inpatientShownText(medication, "medication_name"), card, 15,
                                  QFont::Bold, theme.colors.onSurface, u"chartMedicationName"_s));
      // Dosage, route and frequency keep their places, with "--" for a missing one, so the reader
      // can tell which is absent.
      texts->addWidget(chartLabel(inpatientShownText(medication, "dosage") + u" • "_s +
                                      inpatientShownText(medication, "route") + u" • "_s +
                                      inpatientShownText(medication, "frequency"),
                                  card, 13, QFont::Normal, theme.colors.subdued));
      row->addLayout(texts, 1);
      auto* check = new QLabel(card);
      // The tick is drawn for each listed medication; no field of the entry decides it.
      check->setPixmap(materialIconPixmap(u"check_circle", kChartGreen, 22, devicePixelRatioF()));
      row->addWidget(check);
      medications_->addWidget(card);
    }
    medications_->addStretch(1);
  }
  // Shown last, once the columns are full, so the ring gives way to a finished page. The tabs
  // themselves are kept, so the reader stays on the tab that was selected.
  content_->setCurrentWidget(tabs_);
}

}  // namespace hc
