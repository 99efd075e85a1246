#pragma once
// A section heading with an icon, a title and a count: from the start of
// the line the icon (18 px), the label in bold 14 px and a count chip (the
// count in bold 10 px on the colour at 10 %, alpha 26, corners of 12), all
// in the given colour and vertically centred. In a right-to-left layout the
// row runs from the right. Not tappable; a count of 0 still shows its chip.
//
//   auto* heading = new IconLabelBadge(labReports.pick(code), u"biotech"_s, kBlue,
//                                      int(reports.size()));

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace hc {

class IconLabelBadge : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 18;
  static constexpr int kChipAlpha = 26;

  // `icon` is a material icon name.
  IconLabelBadge(const QString& label, const QString& icon, const QColor& color, int count,
                 QWidget* parent = nullptr);

  // The three parts, start to end: "badgeIcon", "badgeLabel", "badgeCount".
  QLabel* iconPart() const { return icon_; }
  QLabel* labelPart() const { return label_; }
  QLabel* countChip() const { return chip_; }

 private:
  QLabel* icon_;
  QLabel* label_;
  QLabel* chip_;
};

}  // namespace hc
