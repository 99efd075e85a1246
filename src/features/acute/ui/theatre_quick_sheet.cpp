/*
 * Builds the common frame of a sheet that sends one request about a surgical case, and carries
 * that request from the click to its outcome. The constructor settles the case id and the language
 * once; buildFrame() and send() both rely on them, so a sheet without a case shows the notice and
 * sends nothing. send() marks the sheet busy before the request starts, and only a failure clears
 * the mark again. What follows the wait touches the sheet only if it still exists and is still
 * open.
 */
#include "features/acute/ui/theatre_quick_sheet.h"

#include "core/i18n/display_text.h"

#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/data/surgery_repository.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

const Bilingual& TheatreQuickSheet::failedPrefix() {
  static const Bilingual text{u"تعذر الحفظ: "_s, u"Failed: "_s};
  return text;
}

// arabic_ is read once here and never again, so a language change while the sheet is open does not
// reach its texts or its direction.
TheatreQuickSheet::TheatreQuickSheet(std::shared_ptr<SurgeryRepository> repository,
                                     const DialogArguments& arguments, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      caseLabel_(arguments.text(u"caseLabel"_s)),
      arabic_(isArabicUi()) {
  // The optional stays empty for a missing id and for 0 or -3 alike, so later code has a single
  // test for "no case".
  if (arguments.values.contains(u"caseId"_s) && arguments.integer(u"caseId"_s) > 0) {
    caseId_ = arguments.integer(u"caseId"_s);
  }
  setLayoutDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(420);
}

void TheatreQuickSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// Call this once per sheet: the column becomes the widget's own layout, and Qt refuses to install
// a second one.
QVBoxLayout* TheatreQuickSheet::buildFrame(const QString& icon, const QColor& accent,
                                           const Bilingual& title, const Bilingual& noCase) {
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  auto* iconBox = new QLabel(this);
  iconBox->setFixedSize(44, 44);
  iconBox->setAlignment(Qt::AlignCenter);
  iconBox->setPixmap(materialIconPixmap(icon, accent, 26, devicePixelRatioF()));
  iconBox->setStyleSheet(
      u"background: %1; border-radius: 12px;"_s.arg(styleSheetColor(withOpacity(accent, 0.12))));
  header->addWidget(iconBox, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* titleLabel = new QLabel(title.pick(arabic_), this);
  titleLabel->setObjectName(u"theatreSheetTitle"_s);
  titleLabel->setFont(interfaceFont(17, QFont::Bold));
  titleLabel->setWordWrap(true);
  texts->addWidget(titleLabel);
  static const Bilingual caseText{u"الحالة: %1"_s, u"Case: %1"_s};
  auto* caseLine = new QLabel(caseText.pick(arabic_).arg(isolated(caseLabel_)), this);
  caseLine->setObjectName(u"theatreSheetCase"_s);
  // The label is Latin text: keep it on the reading side of the sheet.
  caseLine->setAlignment(lineStartAlignment(arabic_) | Qt::AlignVCenter);
  caseLine->setFont(interfaceFont(13));
  caseLine->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(theme.colors.subdued)));
  texts->addWidget(caseLine);
  // The stretch of 1 gives the texts all the spare width, which keeps the close button at the far
  // edge.
  header->addLayout(texts, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"theatreSheetClose"_s);
  close->setAutoRaise(true);
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setIconSize(QSize(22, 22));
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  // caseId_ does not change after construction, so the notice is decided here once and needs no
  // update later.
  if (!caseId_) {
    auto* notice = new QLabel(noCase.pick(arabic_), this);
    notice->setObjectName(u"theatreSheetNoCase"_s);
    notice->setWordWrap(true);
    notice->setFont(interfaceFont(13, QFont::DemiBold));
    notice->setStyleSheet(u"color: %1; background: %2; border-radius: 10px; padding: 10px;"_s.arg(
        styleSheetColor(theme.colors.error),
        styleSheetColor(withOpacity(theme.colors.error, 0.1))));
    column->addWidget(notice);
  }
  return column;
}

// The busy mark is set before the coroutine starts, so that even a request that fails at once
// finds the mark set and clears it in the right order.
void TheatreQuickSheet::send(Request request, QString successText) {
  if (busy_ || !caseId_) return;
  setBusy(true);
  // The sheet is held through a QPointer, which turns null if it is deleted during the wait. The
  // repository is shared, so the request does not depend on the sheet's member staying alive.
  launch([self = QPointer<TheatreQuickSheet>(this), repository = repository_, caseId = *caseId_,
          request = std::move(request), successText = std::move(successText)]() -> QCoro::Task<> {
    // The exception is kept rather than handled in the catch block, so that success and failure
    // both pass the stillShown() test and emit requestFinished().
    std::exception_ptr failure;
    try {
      const Json reply = co_await request(*repository, caseId);
      // A refused reply throws here and so takes the same path as a network error.
      checkApiReply(reply);
    } catch (...) {
      failure = std::current_exception();
    }
    // The sheet may be deleted, or closed but not yet deleted. In both cases the outcome is
    // dropped without a signal or a message.
    if (!self || !self->stillShown()) co_return;
    Q_EMIT self->requestFinished();
    if (failure) {
      // Only a failure frees the controls, for another try; after a success the sheet closes while
      // still busy, so nothing can be sent twice.
      self->setBusy(false);
      showErrorMessage(
          self, failedPrefix().pick(self->arabic_) + netErrorMessage(failure, self->arabic_));
      co_return;
    }
    // Taken before closing, because the sheet may not lead to its window afterwards. The message
    // needs a widget that outlives the sheet.
    const QPointer<QWidget> window = self->window();
    BottomSheet::closeWith(self);
    if (window) showSuccessMessage(window, successText);
  });
}

// A sheet widget that sits in no BottomSheet counts as shown, so send() also reports its outcome
// there.
bool TheatreQuickSheet::stillShown() const {
  BottomSheet* sheet = BottomSheet::of(const_cast<TheatreQuickSheet*>(this));
  return !sheet || sheet->isOpen();
}

// The flag changes before the signal, so a slot that asks isBusy() gets the new value.
void TheatreQuickSheet::setBusy(bool busy) {
  busy_ = busy;
  Q_EMIT busyChanged(busy);
}

}  // namespace hc
