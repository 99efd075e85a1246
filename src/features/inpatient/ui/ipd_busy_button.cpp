/*
 * A push button whose look is worked out from a label, a busy flag and a blocked flag. The setters
 * store their value and call refresh(), which derives text, ring and enabled state from all three
 * together, so they can be called in any order. A label set while the button is busy is kept and
 * appears once it is no longer busy.
 */
#include "features/inpatient/ui/ipd_busy_button.h"

#include "core/theme/app_fonts.h"
#include "core/theme/theme_style_sheet.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

IpdBusyButton::IpdBusyButton(const QColor& colour, bool outlined, QWidget* parent)
    : QPushButton(parent) {
  // Inside a dialog a push button would otherwise be auto-default, and Enter could press it.
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setFont(interfaceFont(14, QFont::Bold));
  setMinimumHeight(46);
  const QColor spinnerColour = outlined ? colour : QColor(Qt::white);
  if (outlined) {
    setStyleSheet(
        u"QPushButton { background: transparent; color: %1; border: 1px solid %1;"
        u" border-radius: 10px; padding: 8px 14px; }"
        u"QPushButton:hover { background: %2; }"
        u"QPushButton:disabled { color: %3; border-color: %3; }"_s.arg(
            colour.name(), styleSheetRgba(colour, 0.12), styleSheetRgba(colour, 0.4)));
  } else {
    setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none;"
        u" border-radius: 10px; padding: 8px 14px; }"
        u"QPushButton:hover { background: %2; }"
        u"QPushButton:disabled { background: %3; color: rgba(255,255,255,150); }"_s.arg(
            colour.name(), colour.darker(115).name(), styleSheetRgba(colour, 0.45)));
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  spinner_ = new ProgressSpinner(spinnerColour, 18, this);
  spinner_->setObjectName(u"busySpinner"_s);
  row->addWidget(spinner_, 0, Qt::AlignCenter);
  spinner_->hide();
}

void IpdBusyButton::setLabel(const QString& label) {
  label_ = label;
  refresh();
}

void IpdBusyButton::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void IpdBusyButton::setBlocked(bool blocked) {
  blocked_ = blocked;
  refresh();
}

void IpdBusyButton::refresh() {
  // "&" is shown as itself, never as a shortcut mark.
  setText(busy_ ? QString() : QString(label_).replace(u'&', u"&&"_s));
  spinner_->setVisible(busy_);
  // Ending the busy state does not enable a button that is still blocked, and unblocking does not
  // enable one that is still busy.
  setEnabled(!busy_ && !blocked_);
}

}  // namespace hc
