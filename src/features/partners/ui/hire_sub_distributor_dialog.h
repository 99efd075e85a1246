#pragma once
// The hire of a sub-distributor: name, phone (the "+967 " prefix shown in
// front of it, not sent), the sub-distributor's cut (starting at "20") and
// the territory from the location picker, sent through the supervisor
// matrix notifier's hireTeamMember.
//
// The body holds "name", "phone" and "commission_cut" as typed, "phone_code"
// "+967" and the four ids the picker last reported ("country_id",
// "governorate_id", "region_id", "sub_region_id"; null when none). A name or
// phone that is empty (or only blanks) sends nothing and shows nothing. The
// button is disabled, with a progress ring, while the notifier's hire runs.
// A successful hire runs the opener's after-hire step (the board's reload)
// and closes the sheet; a failed one leaves the form open with its texts and
// the button enabled again. The dialog shows no message of its own: the
// outcome is the notifier's, shown by the screen that watches it.
//
//   openHireSubDistributorDialog(this);                          // supervisor
//   openHireSubDistributorDialog(this, [] { reloadTheBoard(); });  // board

#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/sheet_card.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;

namespace hc {

class GeographyNotifier;
class LocationHierarchyPicker;
class SupervisorMatrixNotifier;

class HireSubDistributorDialog : public SheetCard {
  Q_OBJECT
 public:
  struct Dependencies {
    // Null: the shared notifier (supervisorMatrixProvider(), watched).
    SupervisorMatrixNotifier* notifier = nullptr;
    // Null: the shared geography catalogue.
    GeographyNotifier* geography = nullptr;
    // Runs after a successful hire, before the sheet closes.
    std::function<void()> afterHire{};
  };

  explicit HireSubDistributorDialog(Dependencies deps, QWidget* parent = nullptr);

  LocationHierarchyPicker* picker() const { return picker_; }
  SheetActionButton* submitButton() const { return submit_; }

 Q_SIGNALS:
  // Fires when a press of the button has been answered (whatever the outcome).
  void submitFinished(bool hired);

 private:
  QCoro::Task<> submit();
  void showSubmitting(bool submitting);

  Dependencies deps_;
  SupervisorMatrixNotifier* notifier_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* cut_;
  LocationHierarchyPicker* picker_;
  SheetActionButton* submit_;
  bool submitting_ = false;
  std::optional<qint64> countryId_;
  std::optional<qint64> governorateId_;
  std::optional<qint64> regionId_;
  std::optional<qint64> subRegionId_;
};

// The sheet of the dialog: 90 % of the window's height, transparent (the
// card draws itself), top corners of radius 24.
SheetOptions hireSheetOptions();

// Opens the dialog as a bottom sheet over the window of `context`, 90 % of
// its height; `afterHire` as in Dependencies.
BottomSheet* openHireSubDistributorDialog(QWidget* context, std::function<void()> afterHire = {});

}  // namespace hc
