#pragma once
// The small pill-shaped button that flips the interface language.
//
// It shows, in one row: the flag of the current language (Yemen for Arabic,
// the United Kingdom for English), the name of the other language ("English"
// or "العربية") and a swap arrow. Clicking it (or Space/Enter while focused)
// toggles LocaleNotifier. Its width changes animate over 250 ms.

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

#include <optional>

namespace hc {

class LanguageSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit LanguageSwitch(QWidget* parent = nullptr);

  // The text colour; without one, #0088FE in Arabic and white in English.
  void setTextColor(std::optional<QColor> color);
  // The pill's background; none by default.
  void setBackgroundColor(std::optional<QColor> color);
  // Tests pass 0 to skip the size animation.
  void setAnimationDuration(int milliseconds);

  // The colour the texts are drawn in now.
  QColor effectiveTextColor() const;
  // The flag and the other language's name shown now.
  QString flagText() const;
  QString otherLanguageName() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  QSize contentSize() const;
  QFont labelFont() const;
  QFont flagFont() const;

  std::optional<QColor> textColor_;
  std::optional<QColor> backgroundColor_;
  bool arabic_ = true;
  int shownWidth_ = -1;
  QVariantAnimation widthAnimation_;
};

}  // namespace hc
