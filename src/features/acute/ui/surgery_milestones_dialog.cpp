/*
 * Turns a fixed list of milestones into a column of tiles, one button for each, and sends the
 * tapped one to the repository for the sheet's case. A click goes through submitDialogMilestone to
 * the base sheet's send, which gets the request and the success text. The base's busyChanged
 * signal drives the tiles and the spinner. A tile is enabled only while a case is set and no
 * request runs, a rule kept in two places: where the tile is built and in the busyChanged handler.
 */
#include "features/acute/ui/surgery_milestones_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/data/surgery_repository.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

// Built on the first call and kept for the whole run, so the reference stays valid. The order here
// is the order of the tiles. name and label can differ: the closure tile reads "Closure Time &
// Settle OR Fees" in English, while its success message says "Closure Time".
const std::vector<SurgeryMilestone>& SurgeryMilestonesDialog::milestones() {
  static const std::vector<SurgeryMilestone> list{
      {u"anesthesia_start"_s,
       u"Anesthesia Start"_s,
       {u"بدء التخدير"_s, u"Anesthesia Start"_s},
       QColor(0x00, 0x88, 0xFE),
       u"airline_seat_flat"_s},
      {u"incision_time"_s,
       u"Incision Time"_s,
       {u"فتح الشق الجراحي"_s, u"Incision Time"_s},
       QColor(0xFF, 0x6D, 0x00),
       u"content_cut"_s},
      {u"closure_time"_s,
       u"Closure Time"_s,
       {u"إغلاق الشق وإنهاء العملية"_s, u"Closure Time & Settle OR Fees"_s},
       QColor(0x16, 0xC6, 0x0C),
       u"check_circle"_s},
      {u"pacu_discharge_time"_s,
       u"PACU Discharge"_s,
       {u"الخروج من الإفاقة PACU"_s, u"PACU Discharge to Ward"_s},
       QColor(0x16, 0xC6, 0x0C),
       u"transfer_within_a_station"_s},
  };
  return list;
}

const Bilingual& SurgeryMilestonesDialog::titleText() {
  static const Bilingual text{u"توثيق مراحل العملية الجراحية (OT)"_s,
                              u"Record Surgery Milestones"_s};
  return text;
}

const Bilingual& SurgeryMilestonesDialog::noCaseText() {
  static const Bilingual text{
      u"لا توجد حالة جراحية محددة هنا: لا تُسجَّل مراحل العملية على رقم تنويم. افتح الحالة من لوحة غرف العمليات."_s,
      u"No surgical case is selected here: milestones cannot be logged against an admission. "
      u"Open the case from the OT board."_s};
  return text;
}

// Takes no language: a sheet shown in Arabic still reports success in English, unlike the tile
// labels.
QString SurgeryMilestonesDialog::recordedText(const QString& name) {
  return u"\u23F1\uFE0F Milestone \""_s + name + u"\" recorded!"_s;
}

SurgeryMilestonesDialog::SurgeryMilestonesDialog(std::shared_ptr<SurgeryRepository> repository,
                                                 const DialogArguments& arguments, QWidget* parent)
    : TheatreQuickSheet(std::move(repository), arguments, parent) {
  setObjectName(u"surgeryMilestonesDialog"_s);
  QVBoxLayout* column = buildFrame(u"timer"_s, QColor(0xD6, 0x3B, 0x3B), titleText(), noCaseText());
  const Theme& theme = currentTheme();
  for (const SurgeryMilestone& milestone : milestones()) {
    auto* tile = new QPushButton(this);
    tile->setObjectName(u"milestoneTile_"_s + milestone.key);
    tile->setAccessibleName(milestone.label.pick(isArabic()));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAutoDefault(false);
    tile->setEnabled(caseId().has_value());
    // The button has no text of its own and its size hint ignores the child layout, so min-height
    // is what gives the row its room.
    tile->setStyleSheet(
        u"QPushButton { background: %1; border: 1px solid %2; border-radius: 14px;"
        u" min-height: 60px; text-align: left; }"
        u"QPushButton:hover, QPushButton:focus { background: %3; }"
        u"QPushButton:disabled { background: %4; }"_s.arg(
            styleSheetColor(theme.colors.surface),
            styleSheetColor(withOpacity(milestone.color, 0.35)),
            styleSheetColor(withOpacity(milestone.color, 0.08)),
            styleSheetColor(theme.colors.background)));
    // Laid out by hand: a button places an icon apart from its text in
    // right-to-left layouts.
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(14);
    auto* icon = new QLabel(tile);
    icon->setPixmap(materialIconPixmap(milestone.icon, milestone.color, 26, devicePixelRatioF()));
    // Lets presses on the icon reach the tile; the text and the arrow below need the same.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* text = new QLabel(milestone.label.pick(isArabic()), tile);
    text->setObjectName(tile->objectName() + u"Label"_s);
    text->setFont(interfaceFont(15, QFont::Bold));
    text->setStyleSheet(
        u"color: %1; background: transparent;"_s.arg(styleSheetColor(milestone.color)));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    auto* arrow = new QLabel(tile);
    // Chosen by language because the pixmap is not mirrored with the layout; the arrow has to
    // point the way the text reads.
    arrow->setPixmap(materialIconPixmap(isArabic() ? u"arrow_back_ios" : u"arrow_forward_ios",
                                        theme.colors.subdued, 16, devicePixelRatioF()));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow);
    connect(tile, &QPushButton::clicked, this, [this, key = milestone.key, name = milestone.name] {
      submitDialogMilestone(key, name);
    });
    column->addWidget(tile);
    tiles_.push_back(tile);
  }
  auto* spinner = new ProgressSpinner(theme.colors.primary, 22, this);
  spinner->setObjectName(u"milestoneSpinner"_s);
  spinner->setVisible(false);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  connect(this, &TheatreQuickSheet::busyChanged, this, [this, spinner](bool busy) {
    // Checks the case again, since !busy alone would enable the tiles of a sheet without a case.
    for (QPushButton* tile : tiles_) tile->setEnabled(!busy && caseId().has_value());
    spinner->setVisible(busy);
  });
}

void SurgeryMilestonesDialog::submitDialogMilestone(const QString& key, const QString& name) {
  // key is captured by value, so the request does not depend on how long the caller's string
  // lives.
  send([key](SurgeryRepository& repository,
             qint64 caseId) { return repository.recordMilestone(caseId, key); },
       recordedText(name));
}

}  // namespace hc
