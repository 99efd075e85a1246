#pragma once
// The surgery milestones sheet: one tap records one intra-operative
// milestone of a surgical case, online only (nothing queued, no
// "offline_id"). Four tiles, in any order and any number of times; all are
// disabled while a request runs. A recorded milestone closes the sheet with
// ⏱️ Milestone "<name>" recorded! in green. The quick-action hub opens it
// (registered as "SurgeryMilestonesDialog" {caseId, caseLabel}); without a
// case it says milestones cannot be logged against an admission and sends
// nothing.

#include "features/acute/ui/theatre_quick_sheet.h"

#include <vector>

class QPushButton;

namespace hc {

struct SurgeryMilestone {
  QString key;   // sent as "milestone"
  QString name;  // in the success message
  Bilingual label;
  QColor color;
  QString icon;
};

class SurgeryMilestonesDialog : public TheatreQuickSheet {
  Q_OBJECT
 public:
  SurgeryMilestonesDialog(std::shared_ptr<SurgeryRepository> repository,
                          const DialogArguments& arguments, QWidget* parent = nullptr);

  static const std::vector<SurgeryMilestone>& milestones();
  static const Bilingual& titleText();
  static const Bilingual& noCaseText();
  // ⏱️ Milestone "<name>" recorded!
  static QString recordedText(const QString& name);

  // Sends the milestone `key`, named `name` in the success message.
  void submitDialogMilestone(const QString& key, const QString& name);

 private:
  std::vector<QPushButton*> tiles_;
};

}  // namespace hc
