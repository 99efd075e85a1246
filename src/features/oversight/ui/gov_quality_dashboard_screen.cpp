/*
 * Builds a one-page quality dashboard entirely in its constructor: an app bar above a scroll area
 * with four figure tiles, three alert rows and a form for writing an alert. The figures and alerts
 * are literals in this code, captioned as samples. Helper functions make the labels, tiles and
 * rows, and each takes the accent colour and parent from the constructor. The language is read
 * once into arabic_ before the first text is picked. A click on the form's button logs the title,
 * shows a notice that nothing was sent, then clears both text fields.
 */
#include "features/oversight/ui/gov_quality_dashboard_screen.h"

#include "core/app_logger.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Page, tile and card are the backgrounds, from darkest to lightest. The others serve as accents,
// and one accent colours a tile's border, icon and value together.
const QColor kQualityPage{0x00, 0x15, 0x33};
const QColor kQualityTile{0x00, 0x2B, 0x6B};
const QColor kQualityCard{0x00, 0x47, 0xAB};
const QColor kQualityRed{0xF4, 0x43, 0x36};
const QColor kQualityOrange{0xFF, 0x98, 0x00};
const QColor kQualityGreen{0x16, 0xC6, 0x0C};
const QColor kQualitySky{0x38, 0xBD, 0xF8};
const QColor kQualityBlue{0x00, 0x88, 0xFE};
constexpr std::chrono::milliseconds kQualityNoticeFor{4000};

namespace quality_text {
// Arabic comes first and English second in each pair, and pick(arabic) chooses between them.
const Bilingual title{u"مركز القيادة الوطني بإدارة جودة وحماية البيانات"_s,
                      u"Executive Quality Command Center"_s};
const Bilingual threat{u"التهديد القومي"_s, u"National Threat"_s};
// Shared by the threat tile, the first alert row and the severity box, so a new wording changes
// all three.
const Bilingual critical{u"حرج"_s, u"CRITICAL"_s};
const Bilingual outbreaks{u"بؤر تفشي نشطة"_s, u"Active Outbreaks"_s};
// The count is part of the text, ٣ on one side and 3 on the other, so a new figure has to be
// written twice.
const Bilingual regions{u"٣ مناطق"_s, u"3 Region"_s};
const Bilingual coverage{u"التغطية الحكومية"_s, u"Gov Coverage"_s};
const Bilingual link{u"ارتباط العقدة الأمنية"_s, u"Sec Node Link"_s};
const Bilingual online{u"متصل"_s, u"ONLINE"_s};
const Bilingual radar{u"رادار الترصد الوبائي المباشر"_s, u"LIVE EPIDEMIC SURVEILLANCE RADAR"_s};
const Bilingual sample{u"أرقام توضيحية"_s, u"Sample figures"_s};
const Bilingual publish{u"نشر إشعار جودة وتنبيه سريري"_s,
                        u"PUBLISH Zero-Trust DIRECTIVE / ALERT"_s};
const Bilingual alertTitle{u"عنوان التعميم"_s, u"Alert Title / Subject"_s};
const Bilingual alertMessage{u"نص التعميم"_s, u"Message / Directive Payload"_s};
const Bilingual severity{u"درجة الخطورة:"_s, u"Severity Level:"_s};
const Bilingual broadcast{u"بث التنبيه بالشبكة الموحدة"_s, u"BROADCAST NATIONAL ALERT"_s};
const Bilingual notSent{u"لم يُرسل التنبيه: البث غير موصول بعد."_s,
                        u"Alert not sent: broadcasting is not connected."_s};
const Bilingual satellite{u"ربط آمن بإدارة الجودة"_s, u"Secure link to Quality Assurance"_s};
}  // namespace quality_text

// The colour goes into the style sheet as given, so it must be valid there: a name such as white,
// an rgba(...) text or a styleSheetColor() result. The transparent background lets the tile or
// card behind show through.
QLabel* qualityText(const QString& text, int size, int weight, const QString& colour,
                    QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(size, weight));
  label->setStyleSheet(u"color: %1; background: transparent; border: none;"_s.arg(colour));
  return label;
}

// Used twice on the page, so two labels carry the same object name; a lookup by that name has to
// expect both.
QLabel* qualitySampleCaption(bool arabic, QWidget* parent) {
  QLabel* caption = qualityText(quality_text::sample.pick(arabic), 11, QFont::Normal,
                                u"rgba(255,255,255,0.55)"_s, parent);
  caption->setObjectName(u"qualitySampleCaption"_s);
  return caption;
}

// The parent must not be null, because its pixel ratio is read for the icon. The border rule names
// qualityTile because QLabel derives from QFrame: a bare QFrame rule would match the labels inside
// as well.
QWidget* qualityTile(const QString& label, const QString& value, const QColor& colour,
                     const char16_t* icon, QWidget* parent) {
  auto* tile = new QFrame(parent);
  tile->setObjectName(u"qualityTile"_s);
  tile->setStyleSheet(
      u"QFrame#qualityTile { background: %1; border: 1px solid %2;"
      " border-radius: 14px; }"_s.arg(styleSheetColor(kQualityTile), styleSheetColor(colour)));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(6);
  auto* iconLabel = new QLabel(tile);
  // A pixmap is made for one pixel density, so the ratio is taken from the parent at build time.
  iconLabel->setPixmap(materialIconPixmap(icon, colour, 26, parent->devicePixelRatioF()));
  iconLabel->setStyleSheet(u"background: transparent; border: none;"_s);
  column->addWidget(iconLabel);
  column->addWidget(qualityText(label, 12, QFont::Normal, u"rgba(255,255,255,0.7)"_s, tile));
  QLabel* shown = qualityText(value, 22, QFont::Bold, styleSheetColor(colour), tile);
  shown->setObjectName(u"qualityTileValue"_s);
  column->addWidget(shown);
  return tile;
}

// Level and colour come separately from the caller and are not checked against each other, so a
// new row must pass a matching pair, as WARNING goes with orange.
QWidget* qualityAlertRow(const QString& title, const QString& where, const QString& level,
                         const QColor& colour, QWidget* parent) {
  auto* row = new QFrame(parent);
  row->setObjectName(u"qualityAlert"_s);
  row->setStyleSheet(
      u"QFrame#qualityAlert { background: %1; border: 1px solid %2;"
      " border-radius: 12px; }"_s.arg(styleSheetColor(kQualityCard), styleSheetColor(colour)));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(14, 12, 14, 12);
  line->setSpacing(12);
  auto* dot = new QLabel(row);
  dot->setFixedSize(12, 12);
  // The radius is half of the fixed 12 pixel side, which makes the square a circle; change both
  // together.
  dot->setStyleSheet(
      u"background: %1; border-radius: 6px; border: none;"_s.arg(styleSheetColor(colour)));
  line->addWidget(dot);
  auto* texts = new QVBoxLayout;
  texts->addWidget(qualityText(title, 14, QFont::Bold, u"white"_s, row));
  texts->addWidget(qualityText(where, 12, QFont::Normal, u"rgba(255,255,255,0.65)"_s, row));
  // The stretch gives spare width to the texts and keeps the chip at the row's far end.
  line->addLayout(texts, 1);
  QLabel* chip = qualityText(level, 11, QFont::Bold, styleSheetColor(colour), row);
  // Replaces the sheet that qualityText() set instead of adding to it, so the text colour must be
  // repeated here. The background is the same accent at 15% opacity.
  chip->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 3px 8px;"_s.arg(
      styleSheetColor(colour), styleSheetRgba(colour, 0.15)));
  line->addWidget(chip, 0, Qt::AlignVCenter);
  return row;
}

// Written without a selector so that the same text fits both the line edit and the plain text
// edit.
QString qualityFieldStyle() {
  return u"color: white; background: rgba(0,0,0,0.35); border: 1px solid rgba(255,255,255,0.2);"
         " border-radius: 10px; padding: 6px 10px;"_s;
}

}  // namespace

GovQualityDashboardScreen::GovQualityDashboardScreen(QWidget* parent)
    : QWidget(parent), arabic_(isArabicUi()) {
  setObjectName(u"govQualityDashboardScreen"_s);
  // A child widget does not paint its palette's Window colour by itself; without this the page
  // colour set below would not show.
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, kQualityPage);
  setPalette(page);
  installWheelGuard();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Widgets for the bar take top.bar as parent and are placed through top.row; the page column
  // receives the bar itself.
  ColouredAppBar top = makeColouredAppBar(u"qualityBar"_s, Qt::black, this);
  QLabel* title = makeAppBarTitle(u"qualityTitle"_s, top.bar);
  title->setText(quality_text::title.pick(arabic_));
  top.row->addWidget(title, 1);
  QToolButton* satellite = makeAppBarButton(u"qualitySatelliteButton"_s, 22, top.bar);
  satellite->setIcon(materialIcon(u"satellite_alt", kQualitySky));
  satellite->setToolTip(quality_text::satellite.pick(arabic_));
  connect(satellite, &QToolButton::clicked, this,
          [] { logInfo(u"Establishing secure satellite link to Quality Assurance..."_s); });
  top.row->addWidget(satellite);
  column->addWidget(top.bar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"qualityScroll"_s);
  // Lets the body follow the viewport's width; otherwise it would keep its own size when the
  // window changes.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  auto* body = new QWidget(scroll);
  body->setObjectName(u"qualityBody"_s);
  // The rule names qualityBody so that the page colour is not painted behind every widget inside
  // it.
  body->setStyleSheet(
      u"QWidget#qualityBody { background: %1; }"_s.arg(styleSheetColor(kQualityPage)));
  auto* sections = new QVBoxLayout(body);
  sections->setContentsMargins(16, 16, 16, 16);
  sections->setSpacing(16);

  sections->addWidget(qualitySampleCaption(arabic_, body));
  // Made without a parent: addLayout() below hands it to the body's layout, while the tiles
  // already belong to the body.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(16);
  grid->addWidget(qualityTile(quality_text::threat.pick(arabic_),
                              quality_text::critical.pick(arabic_), kQualityRed, u"gavel", body),
                  0, 0);
  grid->addWidget(
      qualityTile(quality_text::outbreaks.pick(arabic_), quality_text::regions.pick(arabic_),
                  kQualityOrange, u"warning", body),
      0, 1);
  grid->addWidget(
      qualityTile(quality_text::coverage.pick(arabic_), u"96.2%"_s, kQualityGreen, u"public", body),
      1, 0);
  grid->addWidget(qualityTile(quality_text::link.pick(arabic_), quality_text::online.pick(arabic_),
                              kQualitySky, u"shield", body),
                  1, 1);
  sections->addLayout(grid);

  sections->addWidget(qualityText(quality_text::radar.pick(arabic_), 15, QFont::Bold,
                                  styleSheetColor(kQualitySky), body));
  sections->addWidget(qualitySampleCaption(arabic_, body));
  sections->addWidget(qualityAlertRow(u"Dengue Fever Outbreak"_s,
                                      u"Sana'a Center - 245 cases reported"_s,
                                      quality_text::critical.pick(arabic_), kQualityRed, body));
  sections->addWidget(qualityAlertRow(u"Cholera Cluster"_s, u"Aden Port Area - 89 cases reported"_s,
                                      u"WARNING"_s, kQualityOrange, body));
  sections->addWidget(qualityAlertRow(u"Measles Surveillance"_s,
                                      u"Taiz Highlands - 12 cases reported"_s, u"MONITORING"_s,
                                      kQualityBlue, body));

  auto* card = new QFrame(body);
  card->setObjectName(u"qualityPublishCard"_s);
  card->setStyleSheet(
      u"QFrame#qualityPublishCard { background: %1;"
      " border: 1px solid rgba(255,255,255,0.15); border-radius: 16px; }"_s.arg(
          styleSheetColor(kQualityCard)));
  auto* form = new QVBoxLayout(card);
  form->setContentsMargins(16, 16, 16, 16);
  form->setSpacing(10);
  // lighter(130) multiplies the colour's brightness by 1.3. The red's 244 would become 317, above
  // the limit of 255, so Qt caps it and lowers the saturation, which gives a paler red.
  form->addWidget(qualityText(quality_text::publish.pick(arabic_), 14, QFont::Bold,
                              styleSheetColor(kQualityRed.lighter(130)), card));
  form->addWidget(qualityText(quality_text::alertTitle.pick(arabic_), 12, QFont::Normal,
                              u"rgba(255,255,255,0.8)"_s, card));
  title_ = new QLineEdit(card);
  title_->setObjectName(u"qualityAlertTitle"_s);
  // The visible caption is a separate label not tied to the field, so a screen reader needs the
  // name set here.
  title_->setAccessibleName(quality_text::alertTitle.pick(arabic_));
  title_->setStyleSheet(qualityFieldStyle());
  form->addWidget(title_);
  form->addWidget(qualityText(quality_text::alertMessage.pick(arabic_), 12, QFont::Normal,
                              u"rgba(255,255,255,0.8)"_s, card));
  message_ = new QPlainTextEdit(card);
  message_->setObjectName(u"qualityAlertMessage"_s);
  message_->setAccessibleName(quality_text::alertMessage.pick(arabic_));
  // Tab moves to the next control; by default it would type a tab character and hold keyboard
  // users in the field.
  message_->setTabChangesFocus(true);
  message_->setStyleSheet(qualityFieldStyle());
  // Room for three lines plus 28 pixels: a line spacing of 20 gives 3 * 20 + 28 = 88. It is
  // measured once, and longer text scrolls.
  message_->setFixedHeight(3 * message_->fontMetrics().lineSpacing() + 28);
  form->addWidget(message_);
  auto* levelRow = new QHBoxLayout;
  levelRow->addWidget(
      qualityText(quality_text::severity.pick(arabic_), 13, QFont::Normal, u"white"_s, card));
  level_ = new QComboBox(card);
  level_->setObjectName(u"qualityAlertLevel"_s);
  // Each item pairs a shown text with a fixed key. The key is what selectedLevel() returns, so it
  // stays the same when the critical item's text changes with the language.
  level_->addItem(u"INFO"_s, u"info"_s);
  level_->addItem(u"WARNING"_s, u"warning"_s);
  level_->addItem(quality_text::critical.pick(arabic_), u"critical"_s);
  // Index 2 is the critical item; adding or moving items above it changes the default.
  level_->setCurrentIndex(2);
  levelRow->addWidget(level_);
  levelRow->addStretch(1);
  form->addLayout(levelRow);
  auto* send = new QPushButton(quality_text::broadcast.pick(arabic_), card);
  send->setObjectName(u"qualityBroadcastButton"_s);
  send->setCursor(Qt::PointingHandCursor);
  send->setFixedHeight(50);
  send->setFont(interfaceFont(14, QFont::Bold));
  send->setIcon(materialIcon(u"send", Qt::white));
  send->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      " border-radius: 12px; }"_s.arg(styleSheetColor(kQualityRed)));
  connect(send, &QPushButton::clicked, this, [this] { broadcastQualityAlert(); });
  form->addWidget(send);
  sections->addWidget(card);
  // Takes the height left over in a tall window, so the sections stay together at the top.
  sections->addStretch(1);
  // The scroll area takes ownership of the body here, after the body has its layout, which
  // QScrollArea needs in order to show it properly.
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
}

// Returns the key stored with the chosen item, "critical" at the start, and an empty string if no
// item is current.
QString GovQualityDashboardScreen::selectedLevel() const {
  return level_->currentData().toString();
}

// The title is logged before it is cleared. An empty title is accepted and leaves the log line
// with its prefix alone.
void GovQualityDashboardScreen::broadcastQualityAlert() {
  logWarning(u"Broadcasting Zero-Trust alert: "_s + title_->text());
  // Nothing is sent yet: the notice says so rather than confirming.
  showMessage(window(), AppMessage{quality_text::notSent.pick(arabic_), kQualityRed,
                                   kQualityNoticeFor, false});
  // The severity box is left alone, so the next alert starts from the level chosen last.
  title_->clear();
  message_->clear();
}

}  // namespace hc
