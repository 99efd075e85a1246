#pragma once
// A column that shows one of several sections at a time, for forms whose
// lower part depends on a choice above it (the facility type of the clinic
// onboarding forms). Switching sections grows or shrinks the stack's height
// to the new section's over 300 ms; the sections that are hidden keep their
// widgets, so whatever was typed into them stays there.
//
//   auto* sections = new AnimatedSectionStack(this);
//   sections->addSection(doctorSection);    // 0, shown first
//   sections->addSection(directorSection);  // 1
//   connect(typeBox, &QComboBox::currentIndexChanged, sections,
//           &AnimatedSectionStack::setCurrentIndex);

#include <QWidget>

#include <vector>

class QVariantAnimation;
class QVBoxLayout;

namespace hc {

class AnimatedSectionStack : public QWidget {
  Q_OBJECT
 public:
  explicit AnimatedSectionStack(QWidget* parent = nullptr);

  // Adds `section` (the stack takes ownership) and returns its index; the
  // first section added is the one shown.
  int addSection(QWidget* section);
  int currentIndex() const { return current_; }
  QWidget* currentSection() const;

  // Shows section `index` (out-of-range indexes are ignored) and animates the
  // height from the old section's to the new one's.
  void setCurrentIndex(int index);

 private:
  QVBoxLayout* column_;
  std::vector<QWidget*> sections_;
  int current_ = -1;
  QVariantAnimation* heightAnimation_;
};

}  // namespace hc
