/*
 * Keeps the sections in one column with a single one shown, and animates a switch by moving the
 * widget's maximum height from the old height to the new section's. Outside an animation that
 * limit is lifted, so the layout alone decides the height.
 */
#include "features/partners/ui/animated_section_stack.h"

#include <QEasingCurve>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hc {

namespace {
constexpr int sectionSwitchMs = 300;
}

AnimatedSectionStack::AnimatedSectionStack(QWidget* parent)
    : QWidget(parent),
      column_(new QVBoxLayout(this)),
      heightAnimation_(new QVariantAnimation(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  heightAnimation_->setDuration(sectionSwitchMs);
  heightAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(heightAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setMaximumHeight(value.toInt()); });
  // Once settled the stack follows its section again (a multi-line field
  // that grows, a message that appears).
  connect(heightAnimation_, &QVariantAnimation::finished, this,
          [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
}

int AnimatedSectionStack::addSection(QWidget* section) {
  section->setParent(this);
  column_->addWidget(section);
  sections_.push_back(section);
  const int index = static_cast<int>(sections_.size()) - 1;
  // Only the first section finds current_ at -1; later ones start hidden.
  if (current_ < 0) {
    current_ = index;
  } else {
    section->hide();
  }
  return index;
}

QWidget* AnimatedSectionStack::currentSection() const {
  return current_ < 0 ? nullptr : sections_[static_cast<std::size_t>(current_)];
}

void AnimatedSectionStack::setCurrentIndex(int index) {
  if (index < 0 || index >= static_cast<int>(sections_.size()) || index == current_) return;
  // Taken before anything changes. In the middle of an earlier switch this is the height reached
  // so far, so the movement continues without a jump.
  const int from = height();
  sections_[static_cast<std::size_t>(current_)]->hide();
  current_ = index;
  QWidget* shown = sections_[static_cast<std::size_t>(index)];
  shown->show();
  const int to = shown->sizeHint().height();
  heightAnimation_->stop();
  // Stopping an animation midway does not emit finished(), so the limit it left behind has to be
  // lifted here.
  if (!isVisible() || from == to) {
    setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  heightAnimation_->setStartValue(from);
  heightAnimation_->setEndValue(to);
  heightAnimation_->start();
}

}  // namespace hc
