/*
 * Draws the side panel for one bed from a BedPanelView value and turns clicks into signals. The
 * constructor builds the lasting frame once: a stack with a spinner page and a content page that
 * holds the header and a scroll area. showBed compares the new view with the kept one, then either
 * shows the spinner or refills the header and swaps in a new body from buildBody, which chooses
 * between the status card and the patient block. Click handlers capture ids, names and the phone
 * by value, so a click reports what was drawn, not what the view has become since. Texts are
 * picked while drawing, so a language change appears at the next showBed call.
 */
#include "features/inpatient/ui/bed_detail_panel.h"

#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/money.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/data/discharge_charges.h"
#include "features/inpatient/state/ward_map_state.h"
#include "features/inpatient/ui/ipd_busy_button.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Fixed colours rather than theme ones: paintEvent fills the same dark ground in any theme, and
// the white and tinted texts are chosen to be read on it.
const QColor kPanelBackground(0x0F, 0x17, 0x2A);
const QColor kPanelSky(0x38, 0xBD, 0xF8);
const QColor kPanelGreen(0x16, 0xC6, 0x0C);
const QColor kPanelAmber(0xF4, 0x92, 0x0A);
const QColor kPanelBlue(0x00, 0x88, 0xFE);
const QColor kPanelPurple(0x7B, 0x1F, 0xA2);
const QColor kPanelDarkRed(0xC6, 0x28, 0x28);
const QColor kPanelAlarm(0xFF, 0x52, 0x52);
const QColor kPanelYellow(0xFF, 0xD7, 0x40);
const QColor kPanelMagenta(0xE0, 0x40, 0xFB);
const QColor kPanelGrey(0x94, 0xA3, 0xB8);

const Bilingual kPanelSanitation{u"السرير قيد التنظيف والتعقيم"_s,
                                 u"Bed is currently flagged for Sanitation."_s};
const Bilingual kPanelMarkSanitized{u"اعتماد التعقيم واستعادة السرير"_s,
                                    u"MARK SANITIZED & AVAILABLE"_s};
const Bilingual kPanelAvailable{u"السرير شاغر وجاهز للتنويم الفوري"_s,
                                u"Bed is Available for Admission"_s};
const Bilingual kPanelReserved{u"السرير محجوز لمريض قادم، ولا يُنوَّم فيه غيره."_s,
                               u"Bed is reserved for an arriving patient; nobody else is "
                               u"admitted to it."_s};
const Bilingual kPanelMaintenance{u"السرير في صيانة وخارج الخدمة."_s,
                                  u"Bed is under maintenance and out of service."_s};
// The numbered markers mean the same thing in both languages, so one arg call serves either text.
// Filling them all in a single call also keeps a "%2" inside a ward name from being taken for a
// marker.
const Bilingual kPanelTitle{u"%1 • سرير %2"_s, u"%1 • Bed %2"_s};
const Bilingual kPanelRate{u"السعر: %1 / يوم • الطابق: %2"_s, u"Rate: %1 / day • Floor: %2"_s};
const Bilingual kPanelPatientLine{u"%1 • %2 سنة • الرقم: %3"_s, u"%1 • %2 Yrs • ID: %3"_s};
const Bilingual kPanelStay{u"%1 ساعة (%2 يوم)"_s, u"%1 hrs (%2 days)"_s};
const Bilingual kPanelNoMedications{u"لا أدوية نشطة مجدولة."_s,
                                    u"No active medications scheduled."_s};
// Tied by index to the list from vitalTexts and to the tiles array in buildPatient. A change of
// order or count must be made in all three, and in the loop's limit, or a reading appears under
// the wrong label.
const Bilingual kPanelVitalLabels[] = {{u"HR"_s, u"HR"_s},     {u"BP"_s, u"BP"_s},
                                       {u"SpO2"_s, u"SpO2"_s}, {u"الحرارة"_s, u"Temp"_s},
                                       {u"MAP"_s, u"MAP"_s},   {u"مؤشر qSOFA"_s, u"qSOFA"_s}};
const Bilingual kPanelAdmit{u"تنويم مريض في هذا السرير"_s, u"ADMIT PATIENT TO BED"_s};
const Bilingual kPanelNoTelemetry{u"السرير مشغول، وتعذر جلب المؤشرات الحية للمريض."_s,
                                  u"Bed is occupied. Live telemetry is unavailable."_s};
const Bilingual kPanelRetry{u"إعادة المحاولة"_s, u"Retry"_s};
const Bilingual kPanelVitals{u"المؤشرات الحيوية اللحظية"_s, u"Live Vitals Telemetry"_s};
const Bilingual kPanelAdmission{u"بيانات التنويم والاستشاري المعالج"_s,
                                u"Admission & Attending Physician"_s};
const Bilingual kPanelMedications{u"الأدوية المعتمدة (eMAR)"_s, u"Active eMAR Prescriptions"_s};
const Bilingual kPanelChart{u"الملف السريري"_s, u"IPD Chart"_s};
const Bilingual kPanelEmar{u"صرف eMAR"_s, u"eMAR Scan"_s};
const Bilingual kPanelDischarge{u"إنهاء التنويم وتجميع الحساب (RCM)"_s,
                                u"1-Click Discharge & Bill"_s};
const Bilingual kPanelCodeBlue{u"🚨 إنذار إنعاش للسرير (Code Blue)"_s, u"🚨 BED CODE BLUE ALARM"_s};
const Bilingual kPanelForceAvailable{u"تجاوز للشاغر"_s, u"Force Available"_s};
const Bilingual kPanelFlagCleaning{u"إرسال للتعقيم"_s, u"Flag for Cleaning"_s};
const Bilingual kPanelPatient{u"مريض"_s, u"Patient"_s};
const Bilingual kPanelAllergies{u"⚠️ الحساسية: "_s, u"⚠️ Allergies: "_s};
const Bilingual kPanelClose{u"إغلاق"_s, u"Close"_s};
const Bilingual kPanelChat{u"مراسلة المريض"_s, u"Message the patient"_s};
const Bilingual kPanelUnassigned{u"غير محدد"_s, u"Unassigned"_s};
const Bilingual kPanelGeneral{u"عام"_s, u"General"_s};
// Tied by index to values2 in buildPatient. The last entry is the money row, which the loop there
// recognises by its index 5.
const Bilingual kPanelRowLabels[] = {
    {u"الطبيب:"_s, u"Doctor:"_s},           {u"التخصص:"_s, u"Specialty:"_s},
    {u"سبب الدخول:"_s, u"Indication:"_s},   {u"تاريخ الدخول:"_s, u"Admitted:"_s},
    {u"ساعات الإقامة:"_s, u"Stay Time:"_s}, {u"المطالبات المعلقة RCM:"_s, u"Unbilled RCM:"_s}};

// A null value and one whose text is empty both give `missing`, so the caller decides what a gap
// looks like: "--" for a figure on screen, or an empty string where the caller tests for it and
// drops or replaces the part.
QString panelText(const Json& map, std::string_view key, const QString& missing) {
  const Json& value = member(map, key);
  if (value.is_null()) return missing;
  const QString text = textFormQ(value);
  return text.isEmpty() ? missing : text;
}

// The label belongs to `parent`. An empty objectName leaves the name unset. Callers that show
// figures replace the font afterwards, so the size and weight given here are not final for them.
QLabel* panelLabel(QWidget* parent, const QString& text, int size, int weight, const QColor& colour,
                   const QString& objectName = {}) {
  auto* label = new QLabel(text, parent);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, colour);
  return label;
}

// The attending doctor after the title of the user's language ("د. " /
// "Dr. "), whether or not the server wrote its own; "Unassigned" without one.
QString panelDoctor(QString name, bool arabic) {
  // Trimming comes first because the pattern below is anchored to the start: a leading space would
  // hide the title, and a blank name has to reach the empty test.
  name = name.trimmed();
  // Removes one leading title so that "Dr. Sara" does not end up with two. With a dot the space is
  // optional, so "Dr.Sara" gives "Sara"; without a dot "dr" needs a space after it, so "Drake"
  // stays whole. Static, so the pattern is built once.
  static const QRegularExpression title(u"^(?:(?:dr|د)\\.\\s*|dr\\s+)"_s,
                                        QRegularExpression::CaseInsensitiveOption);
  name.remove(title);
  // Tested after the title is gone, so a field holding just "Dr." also counts as no doctor.
  if (name.isEmpty()) return kPanelUnassigned.pick(arabic);
  return doctorTitleName(name, arabic ? u"ar" : u"en");
}

QLabel* panelSection(QWidget* parent, const QString& text) {
  auto* label = panelLabel(parent, text, 14, QFont::Bold, kPanelSky);
  label->setContentsMargins(0, 10, 0, 2);
  return label;
}

// One reading: a tinted frame with icon and label above the figure. A single colour drives icon,
// label, border and background, so an alarm changes the whole tile except the white figure.
QWidget* vitalTile(QWidget* parent, const QString& icon, const QString& label, const QString& value,
                   const QColor& colour) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(u"vitalTile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  tile->setFixedWidth(120);
  // The id selector keeps the border and background on the tile itself; a sheet without a selector
  // would pass them on to the labels inside.
  tile->setStyleSheet(
      u"#vitalTile { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
          styleSheetRgba(colour, 0.08), styleSheetRgba(colour, 0.35)));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  auto* iconLabel = new QLabel(tile);
  iconLabel->setPixmap(materialIconPixmap(icon, colour, 16, tile->devicePixelRatioF()));
  top->addWidget(iconLabel);
  top->addWidget(panelLabel(tile, label, 12, QFont::Bold, colour), 1);
  column->addLayout(top);
  auto* figure = panelLabel(tile, value, 18, QFont::Bold, Qt::white, u"vitalValue"_s);
  // Replaces the interface font that panelLabel has just set with the one for figures.
  figure->setFont(figuresFont(18, QFont::Bold));
  // Readings run left to right in either language, so the label must not inherit the right-to-left
  // layout of an Arabic window.
  figure->setLayoutDirection(Qt::LeftToRight);
  column->addWidget(figure);
  return tile;
}

}  // namespace

// Builds what lasts for the panel's life. Title, rate line and the close button's tooltip stay
// empty and the scroll area has no body until the first showBed; until then the spinner is on
// screen, as the first page added to a stack becomes its current one.
BedDetailPanel::BedDetailPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(u"bedDetailPanel"_s);
  // paintEvent fills the ground itself, so the style is not asked to paint one.
  setAttribute(Qt::WA_StyledBackground, false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  stack_ = new QStackedWidget(this);
  loading_ = new QWidget(stack_);
  loading_->setObjectName(u"bedPanelLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(kPanelSky, 40, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);

  content_ = new QWidget(stack_);
  auto* contentColumn = new QVBoxLayout(content_);
  // No bottom margin here, so scrolled content runs to the panel's lower edge; the body brings its
  // own 18 px at its end.
  contentColumn->setContentsMargins(18, 16, 18, 0);
  contentColumn->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* monitor = new QLabel(content_);
  monitor->setPixmap(materialIconPixmap(u"monitor_heart", kPanelSky, 30, devicePixelRatioF()));
  header->addWidget(monitor, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = panelLabel(content_, {}, 18, QFont::Bold, Qt::white, u"bedPanelTitle"_s);
  title_->setWordWrap(true);
  titles->addWidget(title_);
  subtitle_ = panelLabel(content_, {}, 12, QFont::Normal, kPanelGrey, u"bedPanelRate"_s);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  close_ = new QToolButton(content_);
  close_->setObjectName(u"bedPanelClose"_s);
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setIcon(materialIcon(u"close", Qt::white));
  close_->setIconSize(QSize(22, 22));
  // The panel does not hide itself; its owner decides what closing means.
  connect(close_, &QToolButton::clicked, this, &BedDetailPanel::closeRequested);
  header->addWidget(close_, 0, Qt::AlignTop);
  contentColumn->addLayout(header);
  scroll_ = new QScrollArea(content_);
  scroll_->setObjectName(u"bedPanelScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Makes the body follow the viewport's width. With the horizontal bar off this is what lets long
  // texts wrap instead of running out of reach.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body is a child of the viewport, which is a child of the scroll area, hence the two steps
  // in the selector. Both become transparent so the ground from paintEvent shows through, while
  // cards and tiles deeper in the body are not matched and keep their own backgrounds.
  scroll_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  contentColumn->addWidget(scroll_, 1);
  stack_->addWidget(content_);
  column->addWidget(stack_);
}

void BedDetailPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kPanelBackground);
  // The line on the side that faces the map.
  const bool dockedLeft = layoutDirection() == Qt::RightToLeft;
  // Painted after the ground, which would otherwise cover it. In a panel 400 px wide the
  // right-hand line takes x 398 and 399.
  painter.fillRect(dockedLeft ? QRect(width() - 2, 0, 2, height()) : QRect(0, 0, 2, height()),
                   kPanelSky);
}

// Gives exactly six texts in tile order, whatever the reply holds. With a pulse of 72 and nothing
// else they read "72 bpm", "--/--", "--%", "--°C", "-- mmHg" and "--/3": the unit stays, so a gap
// is still recognisable as that reading.
QStringList BedDetailPanel::vitalTexts(const Json& vitals) {
  // Null or any other non-object is replaced by an empty object, so the lookups below work on an
  // object and each reading falls back to its placeholder.
  const Json map = vitals.is_object() ? vitals : Json::object();
  // Accepted only as a number, the same test as in qsofaAlarming. A score sent as text therefore
  // shows "--/3" on a tile that is not red, and text and colour agree.
  const Json& qsofa = member(map, "qsofa");
  return {panelText(map, "pulse", u"--"_s) + u" bpm"_s,
          panelText(map, "bp", u"--/--"_s),
          panelText(map, "spo2", u"--"_s) + u'%',
          panelText(map, "temp", u"--"_s) + u"°C"_s,
          panelText(map, "map", u"--"_s) + u" mmHg"_s,
          (qsofa.is_number() ? textFormQ(qsofa) : u"--"_s) + u"/3"_s};
}

// Takes the vitals object or the bare score. From 2 upwards the tile is red: 2 gives true, 1 gives
// false. A missing or non-numeric score gives false, so no red does not prove that a score was
// received.
bool BedDetailPanel::qsofaAlarming(const Json& vitals) {
  const Json& qsofa = vitals.is_object() ? member(vitals, "qsofa") : vitals;
  return qsofa.is_number() && qsofa.get<double>() >= 2.0;
}

// A patient with no gender label, age 45 and id "1234567890" reads "-- • 45 Yrs • ID: 12345678" in
// English. The id is cut to 8 characters before it is isolated, so the cut cannot take away
// anything the isolation adds; a shorter id stays whole.
QString BedDetailPanel::patientLine(const Json& patient, QStringView languageCode) {
  const QString id = panelText(patient, "id", u"--"_s);
  const QString gender = genderLabel(panelText(patient, "gender", QString()), languageCode);
  return kPanelPatientLine.pick(languageCode.toString())
      .arg(gender.isEmpty() ? u"--"_s : gender, panelText(patient, "age", u"--"_s),
           leftToRightIsolated(id.left(8)));
}

// A function-local static: built on first use, and the returned reference stays valid for callers
// that keep it.
const Bilingual& BedDetailPanel::patientLeftText() {
  static const Bilingual text{
      u"غادر المريض المعروض هذا السرير (خروج أو نقل)؛ هذه حالة السرير الآن."_s,
      u"The patient shown has left this bed (discharged or moved); this is "
      u"the bed now."_s};
  return text;
}

// The panel's single way to change what it shows. It may be called as often as the owner likes,
// since an unchanged view returns early and leaves the widgets and their state alone.
void BedDetailPanel::showBed(const BedPanelView& view) {
  // The same view in the same language is on screen already.
  const bool arabicNow = isArabicUi();
  // The whole view is compared, telemetry included, so one changed reading is enough for a redraw.
  // Before the first call view_ is empty, so the first view is drawn. The last test makes sure the
  // page on screen is the one this view calls for.
  if (view_ && *view_ == view && shownArabic_ == arabicNow &&
      stack_->currentWidget() == (view.loading ? loading_ : content_)) {
    return;
  }
  // Stored before the loading branch returns, so shownBed() reports a loading view too and a
  // repeated one is recognised above.
  view_ = view;
  shownArabic_ = arabicNow;
  // Just the page changes. The previous header and body stay behind the spinner, and the scroll
  // position with them, until a view that is not loading replaces them.
  if (view.loading) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  const bool arabic = isArabicUi();
  const Bed& bed = view.bed;
  // Ward, bed number and floor come from the data and may be in the other script than the
  // sentence, so each is isolated to keep it from reordering the text around it.
  title_->setText(kPanelTitle.pick(arabic).arg(isolated(bed.wardName), isolated(bed.bedNumber)));
  subtitle_->setText(kPanelRate.pick(arabic).arg(dailyRateText(bed), isolated(bed.floor)));
  close_->setToolTip(kPanelClose.pick(arabic));
  // The reader's place in the panel survives the new body.
  const int kept = scroll_->verticalScrollBar()->value();
  // takeWidget hands ownership back, so the old body has to be deleted here; setWidget passes the
  // new one to the scroll area. On the first call there is no old body, and deleting null does
  // nothing.
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(buildBody(view, arabic));
  delete old;
  stack_->setCurrentWidget(content_);
  // The scroll bar's range follows the body's size, and setValue clamps to that range. Sizing the
  // body first gives it its real height; otherwise the kept position could be cut down to a range
  // that is still too short.
  scroll_->widget()->adjustSize();
  // If the new body is shorter the position ends at its bottom: a kept 500 with a maximum of 320
  // becomes 320.
  scroll_->verticalScrollBar()->setValue(kept);
}

// Returns a body without a parent; the caller must give it to the scroll area, which then owns it.
// The order from top to bottom is notice, status card or patient, actions, toggle.
QWidget* BedDetailPanel::buildBody(const BedPanelView& view, bool arabic) {
  auto* body = new QWidget;
  body->setObjectName(u"bedPanelBody"_s);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 6, 0, 18);
  column->setSpacing(10);
  const Bed& bed = view.bed;
  // Without a reply an empty object stands in, so the patient test below is simply false and the
  // empty optional is never read.
  const Json telemetry = view.telemetry.value_or(Json::object());
  const bool withPatient = member(telemetry, "patient").is_object();
  if (view.patientLeft) {
    auto* notice = panelLabel(body, patientLeftText().pick(arabic), 13, QFont::DemiBold,
                              kPanelYellow, u"bedPanelPatientLeft"_s);
    notice->setWordWrap(true);
    notice->setContentsMargins(12, 10, 12, 10);
    notice->setAttribute(Qt::WA_StyledBackground);
    notice->setStyleSheet(
        u"QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; }"_s.arg(
            styleSheetRgba(kPanelYellow, 0.10), styleSheetColor(kPanelYellow),
            styleSheetRgba(kPanelYellow, 0.45)));
    column->addWidget(notice);
  }
  // buildPatient reads the telemetry without checking it, so it may be reached only when
  // withPatient holds. The status is tested as well: a bed now in cleaning gets its card even if
  // the last telemetry still names a patient.
  if (bed.status != BedOccupancyStatus::occupied || !withPatient) {
    column->addWidget(buildStatusCard(view, arabic, body));
  } else {
    column->addWidget(buildPatient(view, arabic, body));
  }
  // Depends on the status alone, so an occupied bed whose telemetry failed keeps its discharge and
  // Code Blue buttons below the retry card.
  if (bed.status == BedOccupancyStatus::occupied)
    column->addWidget(buildActions(view, arabic, body));

  // A bed in cleaning is offered the way to available; each other status, reserved and maintenance
  // included, is offered cleaning.
  const bool cleaning = bed.status == BedOccupancyStatus::cleaning;
  auto* toggle = new IpdBusyButton(cleaning ? kPanelGreen : kPanelAmber, true, body);
  toggle->setObjectName(u"bedPanelToggle"_s);
  toggle->setLabel((cleaning ? kPanelForceAvailable : kPanelFlagCleaning).pick(arabic));
  toggle->setBusy(view.toggling);
  // Copied out because the handler runs long after `view`, a reference, has gone.
  const qint64 id = bed.id;
  // The status word sent with the signal, the same in both languages; the translated label must
  // not take its place.
  const QString word = cleaning ? u"available"_s : u"cleaning"_s;
  connect(toggle, &QPushButton::clicked, this,
          [this, id, word] { Q_EMIT toggleRequested(id, word); });
  column->addWidget(toggle);
  // Takes up spare height when the body is shorter than the viewport, so the parts stay together
  // at the top.
  column->addStretch(1);
  return body;
}

// Chooses icon, colour, text and at most one button by status, then lays them out once for all
// branches.
QWidget* BedDetailPanel::buildStatusCard(const BedPanelView& view, bool arabic, QWidget* parent) {
  const Bed& bed = view.bed;
  auto* card = new QWidget(parent);
  card->setObjectName(u"bedStatusCard"_s);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 24, 0, 12);
  column->setSpacing(14);
  QString icon;
  QColor colour;
  QString text;
  // Stays null for reserved and maintenance beds, which get a text and no button.
  IpdBusyButton* action = nullptr;
  const qint64 id = bed.id;
  if (bed.status == BedOccupancyStatus::cleaning) {
    icon = u"cleaning_services"_s;
    colour = kPanelAmber;
    text = kPanelSanitation.pick(arabic);
    action = new IpdBusyButton(kPanelGreen, false, card);
    action->setObjectName(u"bedPanelSanitize"_s);
    action->setLabel(kPanelMarkSanitized.pick(arabic));
    // Follows its own flag, separate from the toggle's: a bed in cleaning shows both buttons, and
    // either request can run without marking the other busy.
    action->setBusy(view.sanitizing);
    connect(action, &QPushButton::clicked, this, [this, id] { Q_EMIT sanitizeRequested(id); });
  } else if (bed.status == BedOccupancyStatus::occupied) {
    icon = u"sensors_off"_s;
    colour = kPanelSky;
    text = kPanelNoTelemetry.pick(arabic);
    // buildBody sends an occupied bed here when the telemetry has no patient, so the offer is to
    // fetch again. The signal carries no bed id; the receiver uses its own selection.
    action = new IpdBusyButton(kPanelSky, true, card);
    action->setObjectName(u"bedPanelRetry"_s);
    action->setLabel(kPanelRetry.pick(arabic));
    connect(action, &QPushButton::clicked, this, &BedDetailPanel::retryRequested);
  } else if (bed.status == BedOccupancyStatus::reserved) {
    // Not free: no admission is offered.
    icon = u"event_seat"_s;
    colour = kPanelMagenta;
    text = kPanelReserved.pick(arabic);
  } else if (bed.status == BedOccupancyStatus::maintenance) {
    icon = u"build"_s;
    colour = kPanelGrey;
    text = kPanelMaintenance.pick(arabic);
  } else {
    // Takes any status not named above. A status added to BedOccupancyStatus needs a branch of its
    // own before this one, or its beds will be offered for admission.
    icon = u"check_circle"_s;
    colour = kPanelGreen;
    text = kPanelAvailable.pick(arabic);
    action = new IpdBusyButton(kPanelBlue, false, card);
    action->setObjectName(u"bedPanelAdmit"_s);
    action->setLabel(kPanelAdmit.pick(arabic));
    connect(action, &QPushButton::clicked, this, &BedDetailPanel::admitRequested);
  }
  auto* iconLabel = new QLabel(card);
  iconLabel->setAlignment(Qt::AlignCenter);
  iconLabel->setPixmap(materialIconPixmap(icon, colour, 64, devicePixelRatioF()));
  column->addWidget(iconLabel);
  auto* label = panelLabel(card, text, 15, QFont::Bold, Qt::white, u"bedStatusText"_s);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  column->addWidget(label);
  if (action) column->addWidget(action);
  return card;
}

// Requires a telemetry value whose "patient" is an object; buildBody checks both. The references
// below point into the view and serve during this call only, so what a click needs later is copied
// into its handler.
QWidget* BedDetailPanel::buildPatient(const BedPanelView& view, bool arabic, QWidget* parent) {
  const Json& telemetry = *view.telemetry;
  const Json& patient = member(telemetry, "patient");
  auto* box = new QWidget(parent);
  box->setObjectName(u"bedPatient"_s);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  // Patient card.
  auto* card = new QWidget(box);
  card->setObjectName(u"bedPatientCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // The alpha in a Qt style sheet runs to 255 here, so 10 is about 4 percent white: a slight lift
  // from the dark ground.
  card->setStyleSheet(
      u"#bedPatientCard { background: rgba(255,255,255,10); border-radius: 12px; }"_s);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(14, 12, 14, 12);
  auto* nameRow = new QHBoxLayout;
  const QString code = arabic ? u"ar"_s : u"en"_s;
  // The name the telemetry gives, else the board's, else a word for it.
  const QString boardName = view.bed.activePatientName.value_or(QString()).trimmed();
  const QString shownName =
      panelText(patient, "full_name", boardName.isEmpty() ? QString() : boardName);
  auto* name =
      panelLabel(card, shownName.isEmpty() ? kPanelPatient.pick(arabic) : lineText(shownName, code),
                 17, QFont::Bold, Qt::white, u"bedPatientName"_s);
  name->setWordWrap(true);
  nameRow->addWidget(name, 1);
  auto* chat = new QToolButton(card);
  chat->setObjectName(u"bedPatientChat"_s);
  chat->setAutoRaise(true);
  chat->setCursor(Qt::PointingHandCursor);
  chat->setToolTip(kPanelChat.pick(arabic));
  chat->setIcon(materialIcon(u"chat", kPanelGreen));
  chat->setIconSize(QSize(22, 22));
  // The chat button is there with or without a number. Without one chatRequested carries an empty
  // string, which its receiver has to expect.
  const QString phone = panelText(patient, "phone", QString());
  connect(chat, &QToolButton::clicked, this, [this, phone] { Q_EMIT chatRequested(phone); });
  nameRow->addWidget(chat, 0, Qt::AlignTop);
  cardColumn->addLayout(nameRow);
  cardColumn->addWidget(panelLabel(card, patientLine(patient, code), 12, QFont::Normal, kPanelGrey,
                                   u"bedPatientLine"_s));
  // No chip means that the telemetry gave no allergy text; it does not state that the patient has
  // none.
  const QString allergies = panelText(patient, "allergies", QString());
  if (!allergies.isEmpty()) {
    auto* chip = panelLabel(card, kPanelAllergies.pick(arabic) + isolated(allergies), 12,
                            QFont::Bold, kPanelAlarm, u"bedPatientAllergies"_s);
    chip->setWordWrap(true);
    chip->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 4px 8px; }"_s.arg(
        styleSheetRgba(kPanelAlarm, 0.15)));
    cardColumn->addWidget(chip);
  }
  column->addWidget(card);

  // Vital tiles.
  column->addWidget(panelSection(box, kPanelVitals.pick(arabic)));
  const Json& vitals = member(telemetry, "vitals");
  const QStringList values = vitalTexts(vitals);
  struct TileSpec {
    const char16_t* icon;
    QColor colour;
  };
  // Same order as kPanelVitalLabels and vitalTexts. Five colours are fixed and just identify the
  // reading; the last one carries meaning, red when qsofaAlarming holds and otherwise white at
  // about 70 percent.
  const TileSpec tiles[] = {
      {u"favorite", kPanelAlarm},
      {u"speed", kPanelSky},
      {u"air", kPanelGreen},
      {u"thermostat", kPanelYellow},
      {u"monitor_heart", kPanelMagenta},
      {u"warning", qsofaAlarming(vitals) ? kPanelAlarm : QColor(255, 255, 255, 178)}};
  auto* grid = new QGridLayout;
  grid->setSpacing(10);
  for (int i = 0; i < 6; ++i) {
    const TileSpec& spec = tiles[i];
    QWidget* tile = vitalTile(box, QString::fromUtf16(spec.icon), kPanelVitalLabels[i].pick(arabic),
                              values[i], spec.colour);
    // Three tiles to a row: index 4, MAP, lands in row 1, column 1.
    grid->addWidget(tile, i / 3, i % 3);
  }
  // Column 3 holds nothing and takes the spare width, so the tiles of fixed width stay together
  // instead of spreading out.
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);

  // Admission rows.
  column->addWidget(panelSection(box, kPanelAdmission.pick(arabic)));
  const Json& doctor = member(telemetry, "doctor");
  const Json& admission = member(telemetry, "admission");
  const Json& admittedAt = member(admission, "admitted_at");
  const Json& unbilled = member(telemetry, "unbilled_charges_estimate");
  // One value for each entry of kPanelRowLabels, in the same order, each with its own fallback.
  // The admission time is tested for null first so that the date formatter is not handed a missing
  // value. A stay of 36 hours and 1.5 days reads "36 hrs (1.5 days)".
  const QString values2[] = {
      panelDoctor(panelText(doctor, "full_name", QString()), arabic),
      isolated(panelText(doctor, "specialty", kPanelGeneral.pick(arabic))),
      isolated(panelText(admission, "admission_reason", u"--"_s)),
      admittedAt.is_null() ? u"--"_s : formatServerDateText(textFormQ(admittedAt)),
      kPanelStay.pick(arabic).arg(panelText(admission, "stay_hours", u"--"_s),
                                  panelText(admission, "stay_days", u"--"_s)),
      leftToRightIsolated(yerAmountText(Money::fromJsonOrZero(unbilled)))};
  auto* rows = new QGridLayout;
  rows->setHorizontalSpacing(12);
  rows->setVerticalSpacing(6);
  for (int i = 0; i < 6; ++i) {
    rows->addWidget(panelLabel(box, kPanelRowLabels[i].pick(arabic), 13, QFont::Normal, kPanelGrey),
                    i, 0);
    // The unbilled amount is known by its place alone; a row added before it must move this index
    // too.
    const bool money = i == 5;
    auto* value = panelLabel(box, values2[i], 13, money ? QFont::ExtraBold : QFont::Bold,
                             money ? kPanelGreen : QColor(Qt::white),
                             money ? u"bedPanelUnbilled"_s : u"bedPanelRow%1"_s.arg(i));
    if (money) value->setFont(figuresFont(14, QFont::ExtraBold));
    // At the end of the row whatever the value's own direction.
    value->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (arabic ? Qt::AlignLeft : Qt::AlignRight));
    // Allows the label to become narrower than its text. Otherwise a long admission reason would
    // set the minimum width of the body and push it past the viewport, where no horizontal bar can
    // reach it.
    value->setMinimumWidth(1);
    rows->addWidget(value, i, 1);
  }
  rows->setColumnStretch(1, 1);
  column->addLayout(rows);

  // Medications.
  column->addWidget(panelSection(box, kPanelMedications.pick(arabic)));
  const Json& medications = member(telemetry, "active_medications");
  // Counts the lines drawn rather than the array's entries, so an array holding nothing usable
  // still leads to the "no active medications" text.
  int listed = 0;
  if (medications.is_array()) {
    for (const Json& entry : medications) {
      // A malformed entry is passed over by itself; the rest of the list still appears.
      if (!entry.is_object()) continue;
      auto* row = new QHBoxLayout;
      auto* pill = new QLabel(box);
      pill->setPixmap(materialIconPixmap(u"medication", kPanelMagenta, 18, devicePixelRatioF()));
      row->addWidget(pill, 0, Qt::AlignTop);
      // Reads like "Amoxicillin • 500 mg (PO) - TDS". A missing part becomes empty while its
      // separators stay, so the others keep their places.
      const QString line = panelText(entry, "medication__name", QString()) + u" • "_s +
                           panelText(entry, "dosage", QString()) + u" ("_s +
                           panelText(entry, "route", QString()) + u") - "_s +
                           panelText(entry, "frequency", QString());
      auto* text =
          panelLabel(box, lineText(line, code), 13, QFont::Normal, Qt::white, u"bedMedication"_s);
      text->setWordWrap(true);
      row->addWidget(text, 1);
      column->addLayout(row);
      ++listed;
    }
  }
  if (listed == 0) {
    column->addWidget(panelLabel(box, kPanelNoMedications.pick(arabic), 13, QFont::Normal,
                                 kPanelGrey, u"bedNoMedications"_s));
  }
  return box;
}

// Works from the board's bed record alone, never the telemetry, because these buttons are also
// shown when the telemetry could not be loaded.
QWidget* BedDetailPanel::buildActions(const BedPanelView& view, bool arabic, QWidget* parent) {
  const Bed& bed = view.bed;
  auto* box = new QWidget(parent);
  box->setObjectName(u"bedActions"_s);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 10, 0, 0);
  column->setSpacing(10);
  const std::optional<qint64> admission = bed.activeAdmissionId;
  const QString boardName = bed.activePatientName.value_or(QString()).trimmed();
  // Goes out with emarRequested, so the receiver gets a name to show even when the board has none:
  // then it is the word for "Patient" in the current language.
  const QString name = boardName.isEmpty() ? kPanelPatient.pick(arabic) : boardName;
  auto* pair = new QHBoxLayout;
  pair->setSpacing(10);
  auto* chart = new IpdBusyButton(kPanelBlue, false, box);
  chart->setObjectName(u"bedPanelChart"_s);
  chart->setLabel(kPanelChart.pick(arabic));
  auto* emar = new IpdBusyButton(kPanelPurple, false, box);
  emar->setObjectName(u"bedPanelEmar"_s);
  emar->setLabel(kPanelEmar.pick(arabic));
  pair->addWidget(chart, 1);
  pair->addWidget(emar, 1);
  column->addLayout(pair);
  auto* discharge = new IpdBusyButton(kPanelDarkRed, false, box);
  discharge->setObjectName(u"bedPanelDischarge"_s);
  discharge->setLabel(kPanelDischarge.pick(arabic));
  column->addWidget(discharge);
  // Without the admission there is no stay to chart, scan for or discharge.
  for (IpdBusyButton* button : {chart, emar, discharge}) button->setBlocked(!admission);
  // The handlers are connected only when there is an id to send, so a blocked button has nothing
  // behind it either.
  if (admission) {
    const qint64 id = *admission;
    connect(chart, &QPushButton::clicked, this, [this, id] { Q_EMIT chartRequested(id); });
    connect(emar, &QPushButton::clicked, this,
            [this, id, name] { Q_EMIT emarRequested(id, name); });
    // Carries no id, unlike the two above; the receiver takes the stay from its own selection.
    connect(discharge, &QPushButton::clicked, this, &BedDetailPanel::dischargeRequested);
  }
  // Needs the bed's id and nothing else, so it is left out of the blocking above and stays usable
  // for an occupied bed without an admission id or telemetry.
  auto* codeBlue = new IpdBusyButton(kPanelAlarm, true, box);
  codeBlue->setObjectName(u"bedPanelCodeBlue"_s);
  codeBlue->setLabel(kPanelCodeBlue.pick(arabic));
  const qint64 bedId = bed.id;
  connect(codeBlue, &QPushButton::clicked, this,
          [this, bedId] { Q_EMIT codeBlueRequested(bedId); });
  column->addWidget(codeBlue);
  return box;
}

}  // namespace hc
