/*
 * Scans a medication barcode, asks for a biometric check and posts the administration for one
 * admission. A detection enters at administerMedicationByBarcode(), which sets isProcessing_ and
 * stops the scanner; runAdministration() then waits for the check and the server. Success leaves
 * the screen through leave(true), while a refusal or failure opens the alert, whose buttons lead
 * to retryScan() or abort(). isProcessing_ stays set while the alert is open and is cleared in
 * retryScan(), so no second code is taken meanwhile. leaving_ is set in leave() and ends all
 * further scanning.
 */
#include "features/inpatient/ui/nursing_terminal_screen.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/security/device_authentication.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/data/barcode_administration.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/barcode_live_view.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kTerminalBar(0x07, 0x1B, 0x36);
const QColor kTerminalAlert(0x0F, 0x17, 0x2A);
const QColor kTerminalSky(0x38, 0xBD, 0xF8);
const QColor kTerminalRed(0xFF, 0x52, 0x52);
const QColor kTerminalAbort(0xC6, 0x28, 0x28);
constexpr int kTerminalAimWidth = 280;
constexpr int kTerminalAimHeight = 180;

const Bilingual kTerminalTitle{u"صرف دوائي للمنوم: "_s, u"eMAR Scanner: "_s};
const Bilingual kTerminalAlign{u"وجّه الكاميرا نحو باركود علبة الدواء"_s,
                               u"Align camera over medication package barcode"_s};
const Bilingual kTerminalValidates{u"يتم التحقق آلياً من تاريخ الصلاحية والبصمة والمخزون"_s,
                                   u"Validates Expiry, Biometrics & Pharmacy Stock Atomically"_s};
const Bilingual kTerminalAlertTitle{u"تحذير السلامة الدوائية eMAR"_s, u"eMAR SAFETY ALERT"_s};
const Bilingual kTerminalRetry{u"إعادة المحاولة"_s, u"RETRY SCAN"_s};
const Bilingual kTerminalAbortText{u"إلغاء الصرف"_s, u"ABORT"_s};
const Bilingual kTerminalTorch{u"الكشاف"_s, u"Torch"_s};
const Bilingual kTerminalBack{u"رجوع"_s, u"Back"_s};
const Bilingual kTerminalReason{
    u"بروتوكول SBDMA: التحقق الحيوي إلزامي لاعتماد صرف الدواء."_s,
    u"SBDMA Protocol: Biometric verification mandatory to authorize medication administration."_s};
const QString kTerminalVerifying = u"Verifying SBDMA Biometrics & Ledger..."_s;

// The aiming frame: a light-blue rounded border with a soft glow.
class TerminalAimFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glow is three strokes on the same path, widest and faintest first: 6 pixels at alpha
    // 0.12, 4 at 0.24 and 2 at 0.36. The solid 3 pixel line is drawn over them.
    for (int i = 3; i >= 1; --i) {
      QColor glow = kTerminalSky;
      glow.setAlphaF(0.12 * (4 - i));
      painter.setPen(QPen(glow, 2.0 * i));
      painter.drawRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), 12, 12);
    }
    painter.setPen(QPen(kTerminalSky, 3));
    // The 8 pixel inset leaves room for the glow and is why placeLayers() adds 16 to the aiming
    // size: a widget of 296 by 196 gives a frame of 280 by 180.
    painter.drawRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), 12, 12);
  }
};

// The alert's card: dark navy with a red border.
class TerminalAlertCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kTerminalRed, 2));
    painter.setBrush(kTerminalAlert);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
  }
};

// The digits 0-9 of `text`, in order.
QString terminalDigits(const QString& text) {
  // "LOT 12-34" gives "1234". Digits of other scripts are left out, and a text without any digit
  // gives an empty string, which the caller takes as nothing to administer.
  QString digits;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') digits.append(c);
  return digits;
}

}  // namespace

const Bilingual& NursingTerminalScreen::authenticationFailedText() {
  static const Bilingual text{u"فشل التحقق الحيوي. تم إيقاف صرف الدواء."_s,
                              u"Biometric authentication failed. eMAR Administration Blocked."_s};
  return text;
}

const Bilingual& NursingTerminalScreen::noAdmissionText() {
  static const Bilingual text{
      u"لا يوجد تنويم نشط لهذا المريض؛ لا يمكن تسجيل صرف الدواء. لم يُرسل شيء."_s,
      u"This patient has no active admission; the administration cannot be recorded. "
      u"Nothing was sent."_s};
  return text;
}

QString NursingTerminalScreen::administeredText() {
  return u"✅ تم التحقق وصرف الدواء وتحديث المخزون بنجاح!"_s;
}

NursingTerminalScreen::NursingTerminalScreen(Router* router, Dependencies deps, QWidget* parent)
    : QWidget(parent), router_(router), deps_(std::move(deps)), scanner_(createBarcodeScanner()) {
  setObjectName(u"nursingTerminalScreen"_s);
  // A QWidget subclass paints its style sheet background only with this attribute; the selector by
  // object name keeps the black from spreading to the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#nursingTerminalScreen { background: black; }"_s);
  scanner_->setFacing(CameraFacing::back);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  bar_ = new QWidget(this);
  bar_->setObjectName(u"nursingTerminalBar"_s);
  bar_->setAttribute(Qt::WA_StyledBackground);
  bar_->setStyleSheet(u"#nursingTerminalBar { background: %1; }"_s.arg(kTerminalBar.name()));
  bar_->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar_);
  barRow->setContentsMargins(8, 0, 8, 0);
  back_ = makeAppBarButton(u"backButton"_s, 22, bar_);
  back_->setIcon(materialIcon(u"arrow_back", Qt::white));
  connect(back_, &QToolButton::clicked, this, &NursingTerminalScreen::abort);
  // Without a router the back button is hidden, and the outcome is told only by the finished()
  // signal.
  back_->setVisible(router_ != nullptr);
  barRow->addWidget(back_);
  title_ = new QLabel(bar_);
  title_->setObjectName(u"nursingTerminalTitle"_s);
  title_->setFont(interfaceFont(17, QFont::Bold));
  title_->setTextFormat(Qt::PlainText);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextColor(title_, Qt::white);
  barRow->addWidget(title_, 1);
  torch_ = makeAppBarButton(u"nursingTerminalTorch"_s, 24, bar_);
  connect(torch_, &QToolButton::clicked, this, &NursingTerminalScreen::toggleTorch);
  barRow->addWidget(torch_);
  column->addWidget(bar_);

  // The camera, with the aiming frame, the guidance and the overlay over it.
  stage_ = new QWidget(this);
  column->addWidget(stage_, 1);
  // The stage has no layout: camera, frame and guidance overlap, so placeLayers() sets their
  // geometry by hand. Creation order is stacking order, with the camera at the bottom.
  view_ = new BarcodeLiveView(stage_);
  view_->setObjectName(u"nursingTerminalCamera"_s);
  aim_ = new TerminalAimFrame(stage_);
  aim_->setObjectName(u"nursingTerminalAim"_s);
  aim_->setAttribute(Qt::WA_TransparentForMouseEvents);
  guide_ = new QWidget(stage_);
  guide_->setObjectName(u"nursingTerminalGuide"_s);
  guide_->setAttribute(Qt::WA_StyledBackground);
  guide_->setStyleSheet(
      u"#nursingTerminalGuide { background: rgba(0,0,0,160); border-radius: 14px; }"_s);
  auto* guideColumn = new QVBoxLayout(guide_);
  guideColumn->setContentsMargins(18, 12, 18, 12);
  guideColumn->setSpacing(4);
  guideLine_ = new QLabel(guide_);
  guideLine_->setAlignment(Qt::AlignCenter);
  guideLine_->setWordWrap(true);
  guideLine_->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(guideLine_, Qt::white);
  guideColumn->addWidget(guideLine_);
  guideDetail_ = new QLabel(guide_);
  guideDetail_->setAlignment(Qt::AlignCenter);
  guideDetail_->setWordWrap(true);
  guideDetail_->setFont(interfaceFont(12));
  setTextColor(guideDetail_, kTerminalSky);
  guideColumn->addWidget(guideDetail_);

  // A child of the screen rather than of the stage, so it covers the bar too and mouse clicks do
  // not reach the back and torch buttons while an administration runs.
  overlay_ = new QWidget(this);
  overlay_->setObjectName(u"nursingTerminalOverlay"_s);
  overlay_->setAttribute(Qt::WA_StyledBackground);
  overlay_->setStyleSheet(u"#nursingTerminalOverlay { background: rgba(0,0,0,222); }"_s);
  auto* overlayColumn = new QVBoxLayout(overlay_);
  overlayColumn->setSpacing(16);
  overlayColumn->addStretch(1);
  overlayColumn->addWidget(new ProgressSpinner(kTerminalSky, 48, overlay_), 0, Qt::AlignCenter);
  auto* verifying = new QLabel(kTerminalVerifying, overlay_);
  verifying->setObjectName(u"nursingTerminalVerifying"_s);
  verifying->setAlignment(Qt::AlignCenter);
  verifying->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(verifying, Qt::white);
  overlayColumn->addWidget(verifying);
  overlayScan_ = new QLabel(overlay_);
  overlayScan_->setObjectName(u"nursingTerminalScan"_s);
  overlayScan_->setAlignment(Qt::AlignCenter);
  overlayScan_->setFont(figuresFont(14, QFont::DemiBold));
  setTextColor(overlayScan_, kTerminalSky);
  overlayColumn->addWidget(overlayScan_);
  overlayColumn->addStretch(1);
  overlay_->hide();

  connect(scanner_.get(), &BarcodeScanner::frameReady, view_, &BarcodeLiveView::setFrame);
  connect(scanner_.get(), &BarcodeScanner::detected, this,
          &NursingTerminalScreen::administerMedicationByBarcode);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          &NursingTerminalScreen::scannerLifecycleChanged);
  followLanguage(this, [this] { retranslate(); });
}

NursingTerminalScreen::~NursingTerminalScreen() {
  // The camera is stopped before the members go, and an open alert is deleted with the screen,
  // since its buttons act on it. With no alert the delete gets null and does nothing.
  scanner_->stop();
  delete alert_.data();
}

CentredDialog* NursingTerminalScreen::safetyAlert() const {
  return alert_;
}

void NursingTerminalScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kTerminalTitle.pick(code) + isolated(deps_.patientName));
  torch_->setIcon(materialIcon(isTorchOn_ ? u"flash_on" : u"flash_off", Qt::white));
  torch_->setToolTip(kTerminalTorch.pick(code));
  torch_->setAccessibleName(kTerminalTorch.pick(code));
  back_->setToolTip(kTerminalBack.pick(code));
  guideLine_->setText(kTerminalAlign.pick(code));
  guideDetail_->setText(kTerminalValidates.pick(code));
  // The guidance may need another height in the new language, and its place is computed from its
  // size hint.
  placeLayers();
}

void NursingTerminalScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startScanner();
  placeLayers();
}

void NursingTerminalScreen::hideEvent(QHideEvent* event) {
  scanner_->stop();
  QWidget::hideEvent(event);
}

void NursingTerminalScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLayers();
}

void NursingTerminalScreen::placeLayers() {
  const QRect area = stage_->rect();
  view_->setGeometry(area);
  aim_->setGeometry(QRect(0, 0, kTerminalAimWidth + 16, kTerminalAimHeight + 16));
  aim_->move(area.center() - aim_->rect().center());
  // The panel keeps 16 pixels free on each side, grows to 520 at most and sits 40 above the lower
  // edge: a stage 400 wide gives a width of 368 at x 16, one 800 wide gives 520 at x 140.
  const int guideWidth = std::min(area.width() - 32, 520);
  const int guideHeight = guide_->sizeHint().height();
  guide_->setGeometry((area.width() - guideWidth) / 2, area.height() - 40 - guideHeight, guideWidth,
                      guideHeight);
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void NursingTerminalScreen::startScanner() {
  // A hidden or leaving screen must not turn the camera on, and the application can become active
  // while the screen is hidden.
  if (leaving_ || !isVisible()) return;
  // Forgetting the last code lets the same package be scanned again after a retry or a return to
  // the screen or the application.
  lastSeenCode_.reset();
  scanner_->start();
  scannerStarted_ = true;
}

void NursingTerminalScreen::renderOverlay() {
  overlayScan_->setText(lastScannedDigits_ ? u"Scan: "_s + *lastScannedDigits_ : QString());
  overlayScan_->setVisible(lastScannedDigits_.has_value());
  overlay_->setVisible(isProcessing_);
  if (isProcessing_) overlay_->raise();
}

void NursingTerminalScreen::administerMedicationByBarcode(const BarcodeDetection& detection) {
  if (isProcessing_ || leaving_) return;
  if (detection.barcodes.empty()) return;
  const QString raw = detection.barcodes.front().rawValue.value_or(QString());
  // The scanner reports what stays in view again and again: a code is taken
  // once until another one is seen.
  if (lastSeenCode_ == raw) return;
  // Remembered before the digits are checked, so a code without digits is passed over once and not
  // looked at again while it stays in view.
  lastSeenCode_ = raw;
  const QString digits = terminalDigits(raw);
  if (digits.isEmpty()) return;
  // Set before the scanner is stopped and the coroutine started, so further detections of the same
  // package cannot start a second administration. For "628-100" the overlay shows "Scan: 628100",
  // and those same digits are posted.
  isProcessing_ = true;
  lastScannedDigits_ = digits;
  renderOverlay();
  playHaptic(HapticKind::heavyImpact);
  scanner_->stop();
  fireAndForget(runAdministration(digits));
}

// The screen may be destroyed during either wait, so what is needed until then is copied into the
// coroutine's frame, and `self` tells afterwards whether `this` may still be touched. The digits
// are taken by value for the same reason.
QCoro::Task<> NursingTerminalScreen::runAdministration(QString digits) {
  QPointer<NursingTerminalScreen> self(this);
  const qint64 admissionId = deps_.admissionId;
  const bool arabicAtStart = isArabicUi();
  // Zero stands for no admission and is caught before the nurse is asked to authenticate.
  // isProcessing_ stays set here too, so scanning resumes only through the alert's retry button.
  if (admissionId == 0) {
    logWarning(u"eMAR administration not sent: no admission"_s);
    showEmarSafetyAlert(noAdmissionText().pick(arabicAtStart));
    co_return;
  }
  const std::shared_ptr<BarcodeAdministrationRepository> administrations = deps_.administrations;
  std::optional<QString> refusal;
  std::exception_ptr failure;
  try {
    const QString reason = kTerminalReason.pick(arabicAtStart);
    // The request is sent only after a confirmed check. An exception thrown by the authentication
    // itself lands in the handlers below and also skips the request.
    const bool confirmed = co_await authenticateWithBiometrics(reason);
    if (!confirmed) {
      refusal = authenticationFailedText().pick(isArabicUi());
    } else {
      const Json reply = co_await administrations->postBarcodeAdministration(admissionId, digits);
      checkApiReply(reply);
    }
  } catch (const ApiReplyError& e) {
    // The server read the administration and turned it down (an expired
    // package, no stock): its own words, no fault of this application.
    logWarning(u"eMAR administration refused by the server"_s);
    refusal = e.message();
  } catch (...) {
    failure = std::current_exception();
  }
  // Reported before the screen is checked, so a failure is recorded even if the screen has gone by
  // then. A refusal is not reported, only logged as a warning.
  if (failure) fireAndForget(reportError(u"eMAR Barcode administration error"_s, failure));
  // If the screen was destroyed or left during a wait, the outcome is not shown and the route is
  // not popped a second time. A request already sent is not taken back by leaving.
  if (!self || self->leaving_) co_return;
  if (refusal || failure) {
    showEmarSafetyAlert(refusal ? *refusal : netErrorMessage(failure, isArabicUi()));
    co_return;
  }
  showSuccessMessage(this, administeredText(), kMessageDuration);
  leave(true);
}

void NursingTerminalScreen::showEmarSafetyAlert(const QString& message) {
  // One alert at a time: a message that comes while one is open is dropped.
  if (alert_) return;
  const QString code = currentLanguageCode();
  auto* card = new TerminalAlertCard;
  card->setObjectName(u"emarSafetyAlert"_s);
  card->setLayoutDirection(isArabicCode(code) ? Qt::RightToLeft : Qt::LeftToRight);
  card->setMinimumWidth(360);
  card->setMaximumWidth(520);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  auto* icon = new QLabel(card);
  icon->setPixmap(materialIconPixmap(u"warning", kTerminalRed, 28, devicePixelRatioF()));
  heading->addWidget(icon);
  auto* title = new QLabel(kTerminalAlertTitle.pick(code), card);
  title->setObjectName(u"emarAlertTitle"_s);
  title->setFont(interfaceFont(17, QFont::Bold));
  setTextColor(title, kTerminalRed);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* text = new QLabel(message, card);
  text->setObjectName(u"emarAlertMessage"_s);
  // The message can be the server's own words, so it is shown as plain text and not parsed for
  // markup.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setFont(interfaceFont(14));
  setTextColor(text, Qt::white);
  column->addWidget(text);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* retry = new QPushButton(kTerminalRetry.pick(code), card);
  retry->setObjectName(u"emarAlertRetry"_s);
  retry->setCursor(Qt::PointingHandCursor);
  retry->setFlat(true);
  retry->setFont(interfaceFont(14, QFont::Bold));
  retry->setStyleSheet(
      u"QPushButton { color: %1; border: none; padding: 8px 14px; }"_s.arg(kTerminalSky.name()));
  connect(retry, &QPushButton::clicked, this, &NursingTerminalScreen::retryScan);
  actions->addWidget(retry);
  auto* abortButton = new QPushButton(kTerminalAbortText.pick(code), card);
  abortButton->setObjectName(u"emarAlertAbort"_s);
  abortButton->setCursor(Qt::PointingHandCursor);
  abortButton->setFont(interfaceFont(14, QFont::Bold));
  abortButton->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 8px 16px; }"_s.arg(kTerminalAbort.name()));
  connect(abortButton, &QPushButton::clicked, this, &NursingTerminalScreen::abort);
  actions->addWidget(abortButton);
  column->addLayout(actions);
  // Opened as not dismissible, so the nurse has to choose one of the two buttons; closing it any
  // other way would leave isProcessing_ set and later detections ignored.
  alert_ = CentredDialog::open(this, card, {.dismissible = false});
}

void NursingTerminalScreen::retryScan() {
  if (alert_) CentredDialog::dismissOf(alert_);
  alert_ = nullptr;
  // Cleared before the scanner starts, since detections are dropped while it is set.
  isProcessing_ = false;
  renderOverlay();
  startScanner();
}

void NursingTerminalScreen::abort() {
  if (alert_) CentredDialog::dismissOf(alert_);
  alert_ = nullptr;
  leave(false);
}

void NursingTerminalScreen::leave(bool administered) {
  if (leaving_) return;
  // Set before the signal and the pop, so that a second click or a handler they trigger can
  // neither leave twice nor restart the camera.
  leaving_ = true;
  scanner_->stop();
  Q_EMIT finished(administered);
  // The page that opened the terminal gets true for a recorded administration and an invalid
  // QVariant otherwise.
  if (router_) router_->pop(administered ? QVariant(true) : QVariant());
}

void NursingTerminalScreen::scannerLifecycleChanged(Qt::ApplicationState state) {
  // State changes before the first show are ignored, so the camera does not start ahead of the
  // screen.
  if (!scannerStarted_ || leaving_) return;
  if (state == Qt::ApplicationActive) {
    // Reports that come while an administration is processed are ignored.
    startScanner();
  } else {
    scanner_->stop();
  }
}

void NursingTerminalScreen::toggleTorch() {
  // The scanner lights the torch only while its camera runs and has one; the
  // button follows the nurse's choice either way.
  scanner_->setTorchOn(!isTorchOn_);
  isTorchOn_ = !isTorchOn_;
  torch_->setIcon(materialIcon(isTorchOn_ ? u"flash_on" : u"flash_off", Qt::white));
}

}  // namespace hc
