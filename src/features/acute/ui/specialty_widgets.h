#pragma once
// Pieces the ICU and labour screens and sheets share: the floating action
// button at the foot of a screen (in floatingButtonRow, floating_corner.h), captioned numeric
// fields, the sheet title row and the full-width submit button that turns into a spinner while
// busy.

#include "features/acute/data/row_readers.h"

#include <QColor>
#include <QPushButton>
#include <QString>

#include <string>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace hc {

class ProgressSpinner;

// A rounded, coloured button with a white icon and a text (set later).
QPushButton* specialtyFloatingButton(QWidget* parent, const QString& objectName,
                                     const QString& icon, const QColor& color);

// A numeric line edit with its initial text ("<objectName>").
QLineEdit* specialtyNumberField(QWidget* parent, const QString& objectName, const QString& text);
// The caption above `field` (its buddy), and under it `refusal` when given.
QVBoxLayout* captionedField(QWidget* parent, const QString& caption, QWidget* field,
                            QLabel* refusal = nullptr);

// One typed reading of a sheet: the payload key it fills, its field and the
// red line under the field that says why the reading was refused (hidden
// while there is nothing to say; "<field>Error").
struct ReadingField {
  std::string key;
  QLineEdit* edit;
  QLabel* refusal;
};
// A numeric field for a reading: empty, with `placeholder` (the usual
// reading) shown while nothing is typed, and its refusal line.
ReadingField readingField(QWidget* parent, const std::string& key, const QString& objectName,
                          const QString& placeholder);
// Shows each refusal under the field of its key and hides the other lines;
// the first refused field takes the focus. True when nothing was refused.
bool showReadingRefusals(const std::vector<ReadingField>& fields,
                         const std::vector<ReadingRefusal>& refusals, bool arabic);
// A bold section heading inside a sheet.
QLabel* sheetSectionTitle(QWidget* parent, const QString& text, const QString& objectName);

// The full-width button at the foot of a sheet: an icon (optional) and its
// text; while busy it is disabled and shows a white spinner instead.
class SheetSubmitButton : public QPushButton {
  Q_OBJECT
 public:
  SheetSubmitButton(const QString& objectName, const QColor& color, const QString& icon,
                    const QString& text, QWidget* parent);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  QString labelText() const;

 private:
  QLabel* icon_ = nullptr;
  QLabel* label_;
  ProgressSpinner* spinner_;
  bool busy_ = false;
};

}  // namespace hc
