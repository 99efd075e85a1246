#pragma once
// The sheet in which the deploy wizard's user searches the medical
// specialties and picks one.
//
//   SpecialtyPickerSheet::open(this, profileSpecialties(), [this](const MedicalSpecialty& s) {
//     setSpecialty(s);
//   });
//
// A drag handle, the search field ("Search specialties...") and one row per
// specialty (a blue medical icon and the label in bold). Typing keeps the
// entries whose label contains the text, case-blind, in the list's order; the
// codes are not searched. Clicking a row, or Enter on it, closes the sheet
// with that entry; a dismissed sheet chooses nothing. 85 % of the window high.

#include "shell/auth/signup_roles.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

namespace hc {

class BottomSheet;

// The entries of `all` whose label contains `text` (case-blind), in order;
// all of them for an empty text.
std::vector<MedicalSpecialty> filterSpecialties(const std::vector<MedicalSpecialty>& all,
                                                const QString& text);

class SpecialtyPickerSheet : public QWidget {
  Q_OBJECT
 public:
  SpecialtyPickerSheet(std::vector<MedicalSpecialty> specialties, bool arabic,
                       QWidget* parent = nullptr);

  // Opens the picker over `context` and returns at once; `onChosen` runs with
  // the chosen entry (never when dismissed) while `context` exists.
  static BottomSheet* open(QWidget* context, std::vector<MedicalSpecialty> specialties,
                           std::function<void(const MedicalSpecialty&)> onChosen);

  const std::vector<MedicalSpecialty>& shownSpecialties() const { return shown_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }

 Q_SIGNALS:
  // Fires when a row is chosen, just before the sheet closes with it.
  void specialtyChosen(const hc::MedicalSpecialty& specialty);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void filter(const QString& text);
  void choose(int row);

  std::vector<MedicalSpecialty> all_;
  std::vector<MedicalSpecialty> shown_;
  QLineEdit* search_;
  QListWidget* list_;
  bool chosen_ = false;
};

}  // namespace hc

Q_DECLARE_METATYPE(hc::MedicalSpecialty)
