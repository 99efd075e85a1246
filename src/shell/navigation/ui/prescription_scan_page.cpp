/*
 * Covers a window with a page that yields one code, from the camera or from a typed field. open()
 * builds and shows the page, then starts the scanner or switches to the typed field. The scanner's
 * signals feed the live view, onDetected() and, on failure, showTypedEntry(). Results and
 * cancellations end in close(), while the destructor covers a window that goes away first;
 * closing_ and the moved-out callback keep the two from reporting twice.
 */
#include "shell/navigation/ui/prescription_scan_page.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/ui/barcode_live_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

const Bilingual kTitle{u"ماسح الباركود للوصفات الطبية"_s, u"Prescription Barcode Scanner"_s};
const Bilingual kNoCamera{u"لا توجد كاميرا متاحة. اكتب رمز الوصفة:"_s,
                          u"No camera is available. Type the prescription code:"_s};
const Bilingual kUseCode{u"تأكيد الرمز"_s, u"Use Code"_s};
const Bilingual kScanBack{u"رجوع"_s, u"Back"_s};

}  // namespace

// Without a window to cover, the callback runs with nullopt before open() returns, and the result
// is nullptr. Callers must therefore be ready for the callback during the call itself.
PrescriptionScanPage* PrescriptionScanPage::open(QWidget* context, ResultCallback onClosed) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) {
    if (onClosed) onClosed(std::nullopt);
    return nullptr;
  }
  auto* page = new PrescriptionScanPage(window, std::move(onClosed));
  page->setGeometry(window->rect());
  page->show();
  page->raise();
  // Key events go to the focused widget, so the page needs the focus for Escape to reach
  // keyPressEvent().
  page->setFocus(Qt::OtherFocusReason);
  // The constructor has already connected the scanner's signals, so a failure raised while start()
  // runs still leads to the typed field.
  if (page->scanner_->hasCamera()) {
    page->scanner_->start();
  } else {
    page->showTypedEntry();
  }
  return page;
}

PrescriptionScanPage::PrescriptionScanPage(QWidget* window, ResultCallback onClosed)
    : QWidget(window), onClosed_(std::move(onClosed)), scanner_(createBarcodeScanner()) {
  setObjectName(u"prescriptionScanPage"_s);
  setAttribute(Qt::WA_StyledBackground, true);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The top bar: primary colour, no elevation, white back icon and title.
  auto* bar = new QWidget(this);
  bar->setObjectName(u"scanTopBar"_s);
  bar->setFixedHeight(56);
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, theme.colors.primary);
  bar->setPalette(barPalette);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(4, 0, 16, 0);
  back_ = new QPushButton(bar);
  back_->setObjectName(u"scanBack"_s);
  back_->setFlat(true);
  back_->setIconSize(QSize(24, 24));
  back_->setFixedSize(48, 48);
  back_->setStyleSheet(u"QPushButton { background: transparent; border: none; }"_s);
  title_ = new QLabel(bar);
  title_->setObjectName(u"scanTitle"_s);
  QFont titleFont(u"Cairo"_s);
  titleFont.setBold(true);
  titleFont.setPixelSize(18);
  title_->setFont(titleFont);
  title_->setStyleSheet(u"color: white;"_s);
  barRow->addWidget(back_);
  barRow->addWidget(title_, 1);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  preview_ = new BarcodeLiveView(body_);
  // The order of the pages in body_ matters: the live view is index 0 and the typed entry index 1,
  // the number that showTypedEntry() and showsTypedEntry() use.
  body_->addWidget(preview_);

  auto* typed = new QWidget(body_);
  typed->setObjectName(u"scanTypedEntry"_s);
  auto* typedColumn = new QVBoxLayout(typed);
  typedColumn->setContentsMargins(32, 32, 32, 32);
  typedColumn->addStretch();
  typedPrompt_ = new QLabel(typed);
  typedPrompt_->setObjectName(u"scanTypedPrompt"_s);
  typedPrompt_->setWordWrap(true);
  typedPrompt_->setAlignment(Qt::AlignCenter);
  typedCode_ = new QLineEdit(typed);
  typedCode_->setObjectName(u"scanTypedCode"_s);
  typedCode_->setMaxLength(512);
  typedSubmit_ = new QPushButton(typed);
  typedSubmit_->setObjectName(u"scanTypedSubmit"_s);
  // The field starts empty, so the button starts disabled; the textChanged handler enables it once
  // the text holds more than spaces.
  typedSubmit_->setEnabled(false);
  typedColumn->addWidget(typedPrompt_);
  typedColumn->addWidget(typedCode_);
  typedColumn->addWidget(typedSubmit_, 0, Qt::AlignHCenter);
  typedColumn->addStretch();
  body_->addWidget(typed);
  column->addWidget(body_, 1);

  connect(back_, &QPushButton::clicked, this, [this] { close(std::nullopt); });
  connect(typedCode_, &QLineEdit::textChanged, this,
          [this](const QString& text) { typedSubmit_->setEnabled(!text.trimmed().isEmpty()); });
  connect(typedCode_, &QLineEdit::returnPressed, this, &PrescriptionScanPage::submitTyped);
  connect(typedSubmit_, &QPushButton::clicked, this, &PrescriptionScanPage::submitTyped);
  connect(scanner_.get(), &BarcodeScanner::frameReady, preview_, &BarcodeLiveView::setFrame);
  connect(scanner_.get(), &BarcodeScanner::detected, this, &PrescriptionScanPage::onDetected);
  connect(scanner_.get(), &BarcodeScanner::cameraFailed, this,
          [this](const QString&) { showTypedEntry(); });
  // A child widget outside a layout does not follow its parent's size, so the page watches the
  // window for resizes; see eventFilter().
  window->installEventFilter(this);
  followLanguage(this, [this] { retranslate(); });
}

PrescriptionScanPage::~PrescriptionScanPage() {
  if (scanner_) scanner_->stop();
  // Closed by its window going away: the opener still hears the end.
  if (!closing_ && onClosed_) {
    // Set before the callback runs, so a close() made from inside it returns at once.
    closing_ = true;
    auto callback = std::move(onClosed_);
    callback(std::nullopt);
  }
}

// Sets the language-dependent texts and the back arrow, which points right in a right-to-left
// layout.
void PrescriptionScanPage::retranslate() {
  const QString code = currentLanguageCode();
  back_->setIcon(materialIcon(isRightToLeft() ? u"arrow_forward" : u"arrow_back", Qt::white));
  title_->setText(kTitle.pick(code));
  back_->setToolTip(kScanBack.pick(code));
  back_->setAccessibleName(kScanBack.pick(code));
  typedPrompt_->setText(kNoCamera.pick(code));
  typedSubmit_->setText(kUseCode.pick(code));
}

bool PrescriptionScanPage::showsTypedEntry() const {
  return body_->currentIndex() == 1;
}

void PrescriptionScanPage::showTypedEntry() {
  // A camera failure that arrives after closing must not bring the typed field up on a page
  // awaiting deletion.
  if (closing_) return;
  scanner_->stop();
  body_->setCurrentIndex(1);
  typedCode_->setFocus(Qt::OtherFocusReason);
}

// Return in the field gets here even while the button is disabled, so the empty check is repeated.
// " 123 " closes the page with "123"; a field of spaces does nothing.
void PrescriptionScanPage::submitTyped() {
  const QString code = typedCode_->text().trimmed();
  if (!code.isEmpty()) close(code);
}

// Only the first barcode of a detection is considered. If it has no text the detection is dropped,
// even when a second barcode has one, and the scanner keeps running for the next.
void PrescriptionScanPage::onDetected(const BarcodeDetection& detection) {
  if (closing_ || detection.barcodes.empty()) return;
  const auto& first = detection.barcodes.front().rawValue;
  if (!first) return;
  close(*first);
}

// The flag is set first, so anything that stopping or hiding triggers finds the page already
// closing. Deletion is deferred because the call usually comes from a signal of the page's own
// button, field or scanner. The callback runs last, from a local variable, so it sees a hidden
// page and may close over objects that outlive the page's member.
void PrescriptionScanPage::close(const std::optional<QString>& code) {
  if (closing_) return;
  closing_ = true;
  scanner_->stop();
  hide();
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  deleteLater();
  auto callback = std::move(onClosed_);
  if (callback) callback(code);
}

// Keeps the page as large as its window. The event is passed on rather than consumed, so the
// window still handles its own resize.
bool PrescriptionScanPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void PrescriptionScanPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    close(std::nullopt);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hc
