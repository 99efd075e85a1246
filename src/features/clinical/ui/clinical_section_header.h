#pragma once
// The title of a group of consultation fields: the icon and the title in the
// group's colour, then a faded line of that colour to the end of the row.
//
//   column->addWidget(new ClinicalSectionHeader(u"Palpation (Feel)"_s, u"touch_app"_s,
//                                               QColor(0x00, 0x88, 0xFE)));

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace hc {

class ClinicalSectionHeader : public QWidget {
  Q_OBJECT
 public:
  ClinicalSectionHeader(const QString& title, const QString& icon, const QColor& color,
                        QWidget* parent = nullptr);

  // The title, when the language changes.
  void setTitle(const QString& title);

 private:
  QLabel* title_;
};

}  // namespace hc
