#include "features/acute/ui/er_ui_parts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

constexpr int kErCardRadius = 20;

}  // namespace

ErBusyButton::ErBusyButton(const QColor& fill, const QString& icon, QWidget* parent)
    : QPushButton(parent), icon_(icon) {
  setAutoDefault(false);
  setMinimumHeight(50);
  setCursor(Qt::PointingHandCursor);
  setFont(interfaceFont(15, QFont::Bold));
  setIconSize(QSize(22, 22));
  QColor disabled = fill;
  disabled.setAlphaF(0.55);
  setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
      u" padding: 0 16px; }"
      u"QPushButton:hover { background: %2; }"
      u"QPushButton:disabled { background: %3; color: rgba(255,255,255,200); }"_s.arg(
          fill.name(), fill.darker(110).name(), disabled.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  spinner_ = new ProgressSpinner(Qt::white, 22, this);
  spinner_->setObjectName(u"busyRing"_s);
  row->addWidget(spinner_, 0, Qt::AlignCenter);
  spinner_->hide();
  refresh();
}

void ErBusyButton::setLabel(const QString& text) {
  label_ = text;
  refresh();
}

void ErBusyButton::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void ErBusyButton::refresh() {
  spinner_->setVisible(busy_);
  setText(busy_ ? QString() : label_);
  setIcon(busy_ || icon_.isEmpty() ? QIcon() : materialIcon(icon_, Qt::white));
  if (busy_) setEnabled(false);
}

void paintErSheetCard(QWidget* widget) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = widget->rect();
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + kErCardRadius);
  card.quadTo(area.topLeft(), QPointF(area.left() + kErCardRadius, area.top()));
  card.lineTo(area.right() - kErCardRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kErCardRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

std::optional<int> erWholeNumber(const QString& text) {
  static const QRegularExpression whole(u"^[+-]?\\d{1,9}$"_s);
  const QString trimmed = text.trimmed();
  if (!whole.match(trimmed).hasMatch()) return std::nullopt;
  return trimmed.toInt();
}

std::optional<double> erDecimalNumber(const QString& text) {
  static const QRegularExpression decimal(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
  const QString trimmed = text.trimmed();
  if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace hc
