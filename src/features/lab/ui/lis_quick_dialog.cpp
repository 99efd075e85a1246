/*
 * Carries a one-request dialog from its confirm button to the repository and back, and draws the
 * card behind it. confirmButton() stores the button, icon, label and spinner in members, and
 * showBusy() toggles them when confirm() starts a request or sees it fail. confirm() checks
 * stillShown() after its await, because the dialog may have been closed or destroyed while the
 * request ran. stillShown() and closeContainer() both look for a bottom sheet first and a centred
 * dialog second, so they agree on which container they mean.
 */
#include "features/lab/ui/lis_quick_dialog.h"

#include "core/async.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab/data/lis_repository.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kEmergencyNavy(0x07, 0x1B, 0x36);
const QColor kEmergencyRed(0xD6, 0x3B, 0x3B);

}  // namespace

LisQuickDialog::LisQuickDialog(std::shared_ptr<LisRepository> repository, bool arabic, Frame frame,
                               QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), arabic_(arabic), frame_(frame) {
  // The dialog speaks the language its opener chose.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

void LisQuickDialog::paintEvent(QPaintEvent*) {
  // The sheet surface is drawn before the local QPainter exists, so no painter of this method is
  // active on the widget while the helper draws on it.
  if (frame_ == Frame::sheet) {
    paintSheetSurface(this);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  switch (frame_) {
    case Frame::sheet: break;
    case Frame::dialog:
      painter.setPen(QPen(theme.colors.faintOutline, 1));
      painter.setBrush(theme.colors.surface);
      // The stroke is centred on the rectangle's edge, so the rectangle shrinks by half the pen
      // width: 0.5 for the 1 px pen here, 1.25 for the 2.5 px pen below. Without this the outer
      // half of the border would be cut off at the widget's edge.
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
      break;
    case Frame::emergency:
      painter.setPen(QPen(kEmergencyRed, 2.5));
      painter.setBrush(kEmergencyNavy);
      painter.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 16, 16);
      break;
  }
}

std::optional<qint64> LisQuickDialog::requireIdentifier(QWidget* context,
                                                        const DialogArguments& arguments,
                                                        const QString& name,
                                                        const Bilingual& refusal) {
  // Only the presence of the name is tested; a name that is present is read whatever its value.
  if (arguments.values.contains(name)) return arguments.integer(name);
  showErrorMessage(context, refusal.pick(arguments.flag(u"arabic"_s)));
  return std::nullopt;
}

void LisQuickDialog::confirm(HapticKind haptic, Call call, SuccessMessage success,
                             std::function<void()> afterClose) {
  // busy_ is set before the request is launched, so a second press is turned away here even if it
  // comes before the button is repainted as disabled.
  if (busy_) return;
  busy_ = true;
  showBusy(true);
  playHaptic(haptic);
  // The coroutine owns copies of all it needs. The shared repository stays alive until the reply
  // even if the dialog is destroyed, and the QPointer turns null in that case.
  launch([self = QPointer<LisQuickDialog>(this), repository = repository_, arabic = arabic_,
          call = std::move(call), success = std::move(success),
          afterClose = std::move(afterClose)]() -> QCoro::Task<> {
    Json reply;
    // The exception is kept rather than handled in the catch block, so success and failure pass
    // through the same check of whether the dialog is still shown.
    std::exception_ptr failure;
    try {
      reply = co_await call(*repository);
    } catch (...) {
      failure = std::current_exception();
    }
    // A late reply ends here whichever way it went, so afterClose does not run for it either.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->busy_ = false;
      self->showBusy(false);
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // The window is looked up before closing, while the dialog is still inside it. The QPointer
    // covers an afterClose step that destroys that window, in which case no message is shown.
    const QPointer<QWidget> window = self->window();
    self->closeContainer();
    if (afterClose) afterClose();
    if (window) showMessage(window, success(reply));
  });
}

bool LisQuickDialog::stillShown() const {
  if (BottomSheet* sheet = BottomSheet::of(const_cast<LisQuickDialog*>(this))) {
    return sheet->isOpen();
  }
  if (CentredDialog* dialog = CentredDialog::of(const_cast<LisQuickDialog*>(this))) {
    return dialog->isOpen();
  }
  return true;
}

void LisQuickDialog::closeContainer() {
  if (BottomSheet::of(this)) {
    BottomSheet::closeWith(this);
  } else if (CentredDialog::of(this)) {
    CentredDialog::closeWith(this);
  }
}

QLabel* LisQuickDialog::fieldLabel(const QString& text, const QColor& color) {
  auto* label = new QLabel(text, this);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(color)));
  label->setWordWrap(true);
  return label;
}

QLineEdit* LisQuickDialog::lineField(const QString& objectName, const QString& text) {
  auto* field = new QLineEdit(text, this);
  field->setObjectName(objectName);
  field->setMinimumHeight(44);
  return field;
}

QPushButton* LisQuickDialog::confirmButton(const QString& objectName, const QColor& color,
                                           const QString& text, const QString& icon,
                                           int spinnerSize, bool keepLabelWhileBusy) {
  auto* button = new QPushButton(this);
  button->setObjectName(objectName);
  button->setAccessibleName(text);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  // The content is laid out here rather than by the button, which places an
  // icon apart from its text in right-to-left layouts.
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  row->addStretch(1);
  if (!icon.isEmpty()) {
    confirmIcon_ = new QLabel(button);
    confirmIcon_->setPixmap(materialIconPixmap(icon, Qt::white, 20, devicePixelRatioF()));
    // The label lets mouse events through to the button beneath it; otherwise a click on the icon
    // would not press the button. The text label needs the same.
    confirmIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(confirmIcon_);
  }
  confirmLabel_ = new QLabel(text, button);
  confirmLabel_->setObjectName(objectName + u"Label"_s);
  confirmLabel_->setFont(interfaceFont(15, QFont::Bold));
  confirmLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  confirmLabel_->setStyleSheet(u"color: white; background: transparent;"_s);
  row->addWidget(confirmLabel_);
  spinner_ = new ProgressSpinner(Qt::white, spinnerSize, button);
  spinner_->setObjectName(objectName + u"Spinner"_s);
  row->addWidget(spinner_);
  row->addStretch(1);
  // Sizes in the style sheet: the application's would override fixed ones.
  // The button is as wide as its content, which it does not measure itself.
  const int contentWidth = confirmLabel_->sizeHint().width() +
                           (confirmIcon_ ? confirmIcon_->sizeHint().width() + 8 : 0) + 24;
  button->setStyleSheet(
      u"QPushButton { background: %1; border: none; border-radius: 12px; padding: 0 16px;"
      u" min-height: 50px; max-height: 50px; min-width: %4px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"
      u"QPushButton:disabled { background: %3; }"_s.arg(
          styleSheetColor(color), styleSheetColor(color.darker(112)),
          styleSheetColor(withOpacity(color, 0.6)), QString::number(contentWidth)));
  confirm_ = button;
  keepLabelWhileBusy_ = keepLabelWhileBusy;
  // This puts the new button in its idle state with the spinner hidden. It must follow the
  // assignment of confirm_, since showBusy() returns at once while that is null.
  showBusy(false);
  return button;
}

void LisQuickDialog::showBusy(bool busy) {
  if (!confirm_) return;
  confirm_->setEnabled(!busy);
  const bool spin = busy && !keepLabelWhileBusy_;
  spinner_->setVisible(spin);
  confirmLabel_->setVisible(!spin);
  if (confirmIcon_) confirmIcon_->setVisible(!spin);
}

}  // namespace hc
