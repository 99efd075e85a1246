/*
 * Builds the accession station's screen and connects a barcode scanner, a typed-entry field and
 * the controller. Camera detections and typed barcodes both end in the controller's
 * scanAndReceive; its stateChanged signal leads back to render, which picks one of three pages in
 * the lower half. retranslate sets the fixed texts and the icons that depend on the scanner, then
 * calls render, so it serves language changes and camera changes alike. The scanner runs only
 * between show and hide, and pauses while the application is suspended or hidden.
 */
#include "features/lab/ui/accession_screen.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/ui/hil_indices_dialog.h"
#include "features/lab/ui/lab_widgets.h"
#include "features/lab/ui/reject_specimen_sheet.h"
#include "shell/navigation/barcode_scanner.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/barcode_live_view.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Handed to the scanner as its report interval. onDetected does not filter repeats, so each report
// with a usable barcode starts another lookup and receipt; a shorter interval can mean more
// overlapping scans for a code held in view.
constexpr auto kStationReportInterval = 250ms;
const QColor kStationRed(0xD6, 0x3B, 0x3B);
const QColor kStationBlue(0x00, 0x88, 0xFE);
const QColor kRejectedRed(0xF4, 0x43, 0x36);
const QColor kStatusSky(0x38, 0xBD, 0xF8);

const Bilingual kTorchTip{u"فلاش الكاميرا"_s, u"Torch"_s};
const Bilingual kSwitchCameraTip{u"تبديل الكاميرا"_s, u"Switch Camera"_s};
const Bilingual kBarcodeHint{u"أدخل باركود الأنبوب يدوياً..."_s, u"Enter Accession Barcode..."_s};
const Bilingual kReceive{u"قبول"_s, u"RECEIVE"_s};
const Bilingual kNoCamera{u"لم يتم العثور على كاميرا. أدخل باركود الأنبوب أدناه."_s,
                          u"No camera found. Type the tube's barcode below."_s};
const Bilingual kRejectTube{u"رفض العينة"_s, u"Reject Tube"_s};
const Bilingual kReprint{u"طباعة"_s, u"Reprint"_s};
const Bilingual kRecordHil{u"تقييم HIL"_s, u"Record HIL"_s};
// The trailing space belongs to the text, here and in kHilPhotometrics: buildTubeCard appends the
// value directly.
const Bilingual kTubeProfile{u"نوع الأنبوب: "_s, u"Tube Profile: "_s};
const Bilingual kHilPhotometrics{u"مؤشرات HIL الضوئية: "_s, u"HIL Photometrics: "_s};
const Bilingual kOpenDossier{u"ملف الطلب التحليلي"_s, u"Requisition Dossier"_s};

// The tube statuses the server sends, shown upper-cased in English.
constexpr KeyLabel kTubeStatuses[] = {
    {u"pending", u"بانتظار السحب", u"Pending"},
    {u"collected", u"تم السحب", u"Collected"},
    {u"received", u"مستلمة في المختبر", u"Received"},
    {u"in_progress", u"قيد التحليل", u"In progress"},
    {u"verified", u"معتمدة", u"Verified"},
    {u"completed", u"مكتملة", u"Completed"},
    {u"rejected", u"مرفوضة", u"Rejected"},
};

}  // namespace

const Bilingual& AccessionScreen::titleText() {
  static const Bilingual text{u"ماسح وقبول العينات المخبرية"_s, u"Specimen Accession Station"_s};
  return text;
}

const Bilingual& AccessionScreen::placeholderText() {
  static const Bilingual text{u"قم بمسح باركود الأنبوب لبدء الفحص والاستلام."_s,
                              u"Scan specimen tube barcode to initiate accessioning."_s};
  return text;
}

AccessionScreen::AccessionScreen(std::unique_ptr<AccessionController> controller, Router* router,
                                 QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      scanner_(createBarcodeScanner()),
      router_(router) {
  // The widgets are created without wording; retranslate fills in titles, hints, tooltips and the
  // app bar's icons. A new fixed text belongs there too, or it will not follow the language.
  setObjectName(u"accessionScreen"_s);
  const Theme& theme = currentTheme();
  scanner_->setFacing(CameraFacing::back);
  scanner_->setReportInterval(kStationReportInterval);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar: the title, the torch and the camera switch.
  auto* bar = new QWidget(this);
  bar->setObjectName(u"accessionAppBar"_s);
  styleAsAppBar(bar);
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 0, 8, 0);
  barRow->setSpacing(4);
  title_ = new QLabel(bar);
  title_->setObjectName(u"accessionTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  const auto barButton = [bar](const QString& objectName) {
    auto* button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    return button;
  };
  torch_ = barButton(u"torchButton"_s);
  switchCamera_ = barButton(u"switchCameraButton"_s);
  barRow->addWidget(torch_);
  barRow->addWidget(switchCamera_);
  column->addWidget(bar);

  // The camera's live view, 220 high across the full width.
  preview_ = new BarcodeLiveView(this);
  preview_->setFixedHeight(220);
  auto* previewLayer = new QVBoxLayout(preview_);
  // The label lies in a layout on the live view itself, so the no-camera message appears in the
  // preview's place without moving the rows below.
  noCamera_ = new QLabel(preview_);
  noCamera_->setObjectName(u"noCameraLabel"_s);
  noCamera_->setAlignment(Qt::AlignCenter);
  noCamera_->setWordWrap(true);
  noCamera_->setFont(interfaceFont(13));
  setTextColor(noCamera_, QColor(255, 255, 255, 190));
  previewLayer->addWidget(noCamera_);
  column->addWidget(preview_);

  // Manual entry.
  auto* entry = new QWidget(this);
  auto* entryRow = new QHBoxLayout(entry);
  entryRow->setContentsMargins(16, 12, 16, 12);
  entryRow->setSpacing(10);
  barcodeField_ = new QLineEdit(entry);
  barcodeField_->setObjectName(u"barcodeField"_s);
  barcodeField_->setMinimumHeight(44);
  barcodeField_->setFont(figuresFont(15));
  barcodeField_->addAction(materialIcon(u"qr_code_scanner", theme.colors.subdued),
                           QLineEdit::LeadingPosition);
  entryRow->addWidget(barcodeField_, 1);
  receive_ = new QPushButton(entry);
  receive_->setObjectName(u"receiveButton"_s);
  // In a dialog an auto-default button also answers Return. Return is already connected through
  // the field's returnPressed, so the button reacts to its own clicks only.
  receive_->setAutoDefault(false);
  receive_->setMinimumHeight(44);
  receive_->setCursor(Qt::PointingHandCursor);
  entryRow->addWidget(receive_);
  column->addWidget(entry);

  // The lower half: the placeholder, the progress or the tube card.
  body_ = new QStackedWidget(this);
  auto* placeholderPage = new QWidget(body_);
  auto* placeholderColumn = new QVBoxLayout(placeholderPage);
  // One part of the spare height goes above and two parts below, so the content sits above the
  // middle: of 300 spare pixels, 100 are above and 200 below.
  placeholderColumn->addStretch(1);
  auto* placeholderIcon = new QLabel(placeholderPage);
  placeholderIcon->setAlignment(Qt::AlignCenter);
  placeholderIcon->setPixmap(
      materialIconPixmap(u"qr_code_2", theme.colors.subdued, 80, devicePixelRatioF()));
  placeholderColumn->addWidget(placeholderIcon);
  placeholder_ = new QLabel(placeholderPage);
  placeholder_->setObjectName(u"accessionPlaceholder"_s);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setWordWrap(true);
  applyTextStyle(placeholder_, TextRole::bodyLarge, ColorRole::subdued);
  placeholderColumn->addWidget(placeholder_);
  placeholderColumn->addStretch(2);
  body_->addWidget(placeholderPage);

  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"accessionLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kStationBlue, 40, loadingPage), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage);

  cardPage_ = new QWidget(body_);
  auto* cardColumn = new QVBoxLayout(cardPage_);
  cardColumn->setContentsMargins(16, 8, 16, 16);
  // This stretch stays last in the column; render inserts each card at index 0, above it, which
  // keeps the card at the top.
  cardColumn->addStretch(1);
  body_->addWidget(cardPage_);
  column->addWidget(body_, 1);

  connect(torch_, &QToolButton::clicked, this, &AccessionScreen::toggleTorch);
  connect(switchCamera_, &QToolButton::clicked, this, &AccessionScreen::switchScannerCamera);
  connect(receive_, &QPushButton::clicked, this, &AccessionScreen::receiveTyped);
  connect(barcodeField_, &QLineEdit::returnPressed, this, &AccessionScreen::receiveTyped);
  connect(scanner_.get(), &BarcodeScanner::frameReady, preview_, &BarcodeLiveView::setFrame);
  connect(scanner_.get(), &BarcodeScanner::detected, this, &AccessionScreen::onDetected);
  // The failure is remembered, and startCamera refuses to start while the flag is set. Typed entry
  // does not depend on it. retranslate then brings up the no-camera label.
  connect(scanner_.get(), &BarcodeScanner::cameraFailed, this, [this](const QString&) {
    cameraFailed_ = true;
    scanner_->stop();
    retranslate();
  });
  // An error has no page of its own: render shows the placeholder for it, and the message bar
  // carries the text. The signal fires for equal states too, so a second identical failure is
  // announced again.
  connect(controller_.get(), &AccessionController::stateChanged, this, [this] {
    render();
    if (const auto* error = std::get_if<AccessionError>(&controller_->state())) {
      showErrorMessage(this, error->message);
    }
  });
  // The camera pauses while the application is in the background.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            // ApplicationInactive is deliberately absent from both branches: a window that merely
            // lost focus may still be visible, and its camera keeps running. On return the camera
            // starts only if this screen is the visible one.
            if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
              scanner_->stop();
            } else if (state == Qt::ApplicationActive && isVisible()) {
              startCamera();
            }
          });
  followLanguage(this, [this] { retranslate(); });
}

// The scanner stops first, so no detection starts a new scan during teardown. Closing the
// controller then drops the outcome of a scan still under way, though a receipt already begun
// continues.
AccessionScreen::~AccessionScreen() {
  scanner_->stop();
  controller_->close();
}

void AccessionScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startCamera();
}

void AccessionScreen::hideEvent(QHideEvent* event) {
  scanner_->stop();
  QWidget::hideEvent(event);
}

// Shared by showing, reactivation and camera switching. It can run while the scanner is already
// running, for example when focus returns to a visible window. The refresh afterwards brings the
// torch icon and the no-camera label in line with the scanner.
void AccessionScreen::startCamera() {
  if (cameraFailed_ || !scanner_->hasCamera()) return;
  scanner_->start();
  retranslate();
}

void AccessionScreen::retranslate() {
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  const QColor onBar = theme.components.appBarForeground;
  title_->setText(titleText().pick(code));
  torch_->setToolTip(kTorchTip.pick(code));
  torch_->setAccessibleName(kTorchTip.pick(code));
  torch_->setIcon(materialIcon(scanner_->isTorchOn() ? u"flash_on" : u"flash_off", onBar));
  switchCamera_->setToolTip(kSwitchCameraTip.pick(code));
  switchCamera_->setAccessibleName(kSwitchCameraTip.pick(code));
  switchCamera_->setIcon(materialIcon(u"cameraswitch", onBar));
  noCamera_->setText(kNoCamera.pick(code));
  noCamera_->setVisible(cameraFailed_ || !scanner_->hasCamera());
  barcodeField_->setPlaceholderText(kBarcodeHint.pick(code));
  receive_->setText(kReceive.pick(code));
  placeholder_->setText(placeholderText().pick(code));
  // A tube card's texts are fixed when it is built, so a language change needs a new card. This
  // also means that each torch or camera refresh rebuilds a loaded card.
  render();
}

// The controller expects a trimmed, non-empty barcode, and this check ensures it. " A12 " is
// scanned as "A12", while blanks alone start nothing; the field is emptied in both cases, ready
// for the next tube.
void AccessionScreen::receiveTyped() {
  const QString barcode = barcodeField_->text().trimmed();
  if (!barcode.isEmpty()) {
    playHaptic(HapticKind::selectionClick);
    fireAndForget(controller_->scanAndReceive(barcode));
  }
  barcodeField_->clear();
}

// Only the first barcode of a detection counts. If it has no raw value, or only blanks, the whole
// detection is ignored, even when further barcodes came with it.
void AccessionScreen::onDetected(const BarcodeDetection& detection) {
  if (detection.barcodes.empty()) return;
  const std::optional<QString>& raw = detection.barcodes.front().rawValue;
  if (!raw) return;
  const QString barcode = raw->trimmed();
  if (barcode.isEmpty()) return;
  playHaptic(HapticKind::mediumImpact);
  fireAndForget(controller_->scanAndReceive(barcode));
}

void AccessionScreen::toggleTorch() {
  // The torch is left alone while the scanner is stopped or reports that it has none.
  if (!scanner_->isRunning() || scanner_->torchAvailable() == false) return;
  scanner_->setTorchOn(!scanner_->isTorchOn());
  retranslate();
}

void AccessionScreen::switchScannerCamera() {
  const std::optional<int> cameras = scanner_->cameraCount();
  // An unknown camera count does not block the switch; only a known count of 0 or 1 does.
  if (cameras && *cameras <= 1) return;
  // The scanner is stopped before its facing changes, and startCamera brings it back with the new
  // one, subject to its usual checks.
  scanner_->stop();
  scanner_->setFacing(scanner_->facing() == CameraFacing::front ? CameraFacing::back
                                                                : CameraFacing::front);
  startCamera();
}

// Must cope with being called at any time, since retranslate calls it as well as state changes.
// Initial and error states share the placeholder page. A card from an earlier tube stays on its
// hidden page until the next loaded state replaces it.
void AccessionScreen::render() {
  const AccessionState& state = controller_->state();
  if (std::holds_alternative<AccessionLoading>(state)) {
    body_->setCurrentIndex(1);
    return;
  }
  const auto* loaded = std::get_if<AccessionLoaded>(&state);
  if (!loaded) {
    body_->setCurrentIndex(0);
    return;
  }
  // The old card may be the sender of a click still being handled, so its deletion waits for the
  // event loop. Hiding it at once keeps two cards from showing together meanwhile.
  if (card_) {
    card_->hide();
    card_->deleteLater();
  }
  card_ = buildTubeCard(loaded->tube);
  static_cast<QVBoxLayout*>(cardPage_->layout())->insertWidget(0, card_);
  body_->setCurrentIndex(2);
}

// Builds a fresh card from the tube held in the controller's state. That reference is good only
// during this call, because the next scan replaces the state; the click handlers therefore capture
// copies.
QWidget* AccessionScreen::buildTubeCard(const SpecimenTube& tube) {
  const QString code = currentLanguageCode();
  auto* card = new QWidget(cardPage_);
  card->setObjectName(u"tubeCard"_s);
  card->setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 16, 18, 16);
  column->setSpacing(10);

  // The barcode reads left to right in both languages and starts at the
  // card's leading edge.
  auto* head = new QHBoxLayout();
  auto* barcode = new QLabel(lineText(tube.accessionBarcode, code), card);
  barcode->setObjectName(u"tubeBarcode"_s);
  barcode->setFont(figuresFont(24, QFont::Bold));
  barcode->setTextInteractionFlags(Qt::TextSelectableByMouse);
  head->addWidget(barcode, 1);
  // Colour and wording come from separate fields: isRejected alone turns the chip red, while its
  // text follows the status.
  const QColor chipColor = tube.isRejected ? kRejectedRed : kStatusSky;
  const QString status = keyLabel(kTubeStatuses, tube.status, code);
  // Upper-casing is limited to the English interface, as Arabic script has no letter case.
  auto* chip = new QLabel(isArabicUi() ? status : status.toUpper(), card);
  chip->setObjectName(u"tubeStatusChip"_s);
  chip->setFont(interfaceFont(12, QFont::Bold));
  chip->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 8px;"
      u" padding: 3px 10px; }"_s.arg(styleSheetColor(chipColor),
                                     styleSheetColor(withOpacity(chipColor, 0.12))));
  head->addWidget(chip, 0, Qt::AlignVCenter);
  column->addLayout(head);

  auto* divider = new QFrame(card);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(divider);

  auto* profile = new QLabel(kTubeProfile.pick(code) + isolated(tube.tubeColor), card);
  profile->setObjectName(u"tubeProfile"_s);
  applyTextStyle(profile, TextRole::bodyLarge);
  column->addWidget(profile);
  // Isolated as one left-to-right run so that the letters, brackets and figures keep their order
  // inside Arabic text. Indices 1, 0 and 2 read "H(1) • I(0) • L(2)".
  auto* hil = new QLabel(kHilPhotometrics.pick(code) +
                             leftToRightIsolated(u"H(%1) • I(%2) • L(%3)"_s.arg(tube.hemolysisIndex)
                                                     .arg(tube.icterusIndex)
                                                     .arg(tube.lipemiaIndex)),
                         card);
  hil->setObjectName(u"tubeHil"_s);
  applyTextStyle(hil, TextRole::bodyLarge);
  column->addWidget(hil);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  auto* reject = labActionButton(u"rejectTubeButton"_s, kStationRed, false, card);
  reject->setText(kRejectTube.pick(code));
  auto* reprint = labActionButton(u"reprintButton"_s, kStationBlue, false, card);
  reprint->setText(kReprint.pick(code));
  auto* record = labActionButton(u"recordHilButton"_s, kStationBlue, true, card);
  record->setText(kRecordHil.pick(code));
  buttons->addWidget(reject, 1);
  buttons->addWidget(reprint, 1);
  buttons->addWidget(record, 1);
  column->addSpacing(4);
  column->addLayout(buttons);
  // Without a router or a positive requisition id the button is left out, as the dossier route
  // loads nothing for an id below 1. Requisition 42 opens "/lis/dossier/42".
  if (router_ && tube.requisitionId > 0) {
    auto* dossier = labActionButton(u"openDossierButton"_s, kStationBlue, false, card);
    dossier->setText(kOpenDossier.pick(code));
    dossier->setIcon(materialIcon(u"biotech", kStationBlue));
    column->addWidget(dossier);
    const qint64 requisition = tube.requisitionId;
    connect(dossier, &QPushButton::clicked, this, [this, requisition] {
      router_->push(u"/lis/dossier/"_s + pathSegment(QString::number(requisition)));
    });
  }

  // Copied for the handlers, which run long after the tube reference has gone. Mind the argument
  // order: the reject sheet takes the id before the label, the reprint sheet the label before the
  // id.
  const qint64 id = tube.id;
  const QString label = tube.accessionBarcode;
  connect(reject, &QPushButton::clicked, this,
          [this, id, label] { openRejectSpecimenSheet(this, id, label, isArabicUi()); });
  connect(reprint, &QPushButton::clicked, this,
          [this, id, label] { openTubeLabelReprintSheet(this, label, id); });
  // The dialog gets the controller as well as the id. An outcome set through recordHil returns as
  // stateChanged, and a loaded tube then replaces this card with one showing the new indices.
  connect(record, &QPushButton::clicked, this,
          [this, id] { HilIndicesDialog::open(this, *controller_, id); });
  return card;
}

}  // namespace hc
