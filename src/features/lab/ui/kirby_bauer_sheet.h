#pragma once
// The Kirby-Bauer disk zone evaluator: records an antibiotic's inhibition
// zone for a culture; the server reads the susceptibility and the sheet
// shows its verdict.
//
//   openKirbyBauerSheet(screen, cultureId, isArabicUi());

#include "features/lab/ui/lis_quick_dialog.h"

class QLineEdit;
class QPushButton;

namespace hc {

class KirbyBauerSheet : public LisQuickDialog {
  Q_OBJECT
 public:
  KirbyBauerSheet(std::shared_ptr<LisRepository> repository, qint64 cultureId, bool arabic,
                  QWidget* parent = nullptr);

  // The refusal shown when the hub names no culture.
  static const Bilingual& noCultureText();

 private:
  // Validates (a trimmed whole-number zone, a non-blank antibiotic) and
  // records the zone; invalid input does nothing.
  void submitAstZone();

  qint64 cultureId_;
  QLineEdit* antibiotic_;
  QLineEdit* zone_;
  QPushButton* commit_;
};

// Opens the sheet for `cultureId` over `context` (the shared LisRepository
// of the service locator) and returns at once.
void openKirbyBauerSheet(QWidget* context, qint64 cultureId, bool arabic);

}  // namespace hc
