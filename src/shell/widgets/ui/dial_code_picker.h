#pragma once
// The sheet that picks a country's dialling code.
//
//   DialCodePicker::open(this, DialCodeVariant::full, [this](const DialCountry& country) {
//     setCountry(country);
//   });
//
// A drag handle, the search field ("Search Country or Code...") and the
// countries (flag, name, code in bold). Typing filters the rows
// (filterDialCountries); clicking a row, or Enter on it, closes the sheet with
// that country. Down in the search field moves into the list; Enter there
// picks the only row left. A dismissed sheet chooses nothing.
//
// The full variant is 70 % of the window high with 16 px of padding, the
// registration one the same at 80 %; the short one 60 % with top corners of
// 24 and 20 px beside its search field.

#include "shell/widgets/dial_codes.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QMetaType>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

Q_DECLARE_METATYPE(hc::DialCountry)

namespace hc {

class DialCodePicker : public QWidget {
  Q_OBJECT
 public:
  explicit DialCodePicker(DialCodeVariant variant, QWidget* parent = nullptr);

  // Opens the picker in a sheet over `context` and returns at once.
  // `onChosen` runs with the chosen country (never when the sheet is
  // dismissed), as long as `context` exists.
  static BottomSheet* open(QWidget* context, DialCodeVariant variant,
                           std::function<void(const DialCountry&)> onChosen);
  // The sheet settings of a variant (height, colour, corners).
  static SheetOptions sheetOptions(DialCodeVariant variant);

  DialCodeVariant variant() const { return variant_; }
  // The rows shown now, in order.
  const std::vector<DialCountry>& shownCountries() const { return shown_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }

 Q_SIGNALS:
  // Fires when a row is chosen, just before the sheet closes with it.
  void countryChosen(const hc::DialCountry& country);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void filter(const QString& text);
  void choose(int row);

  DialCodeVariant variant_;
  QLineEdit* search_;
  QListWidget* list_;
  std::vector<DialCountry> shown_;
  bool chosen_ = false;
};

}  // namespace hc
