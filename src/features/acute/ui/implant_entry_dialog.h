#pragma once
// The operative report's "Record Intra-Op Implant / Device" dialog: name,
// serial or lot number and quantity ("1" at first). "Add Implant" does
// nothing while the trimmed name or serial is empty, and refuses a quantity
// that is not a whole number of at least 1 with a red line under the
// fields (in the interface's language); otherwise it hands
// implantEntry(name, serial, quantity) to `onAdd` and closes. "Cancel",
// Escape or a click outside close it. The texts are English in both
// languages, like the report's.

#include "core/json.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace hc {

class ImplantEntryDialog : public QWidget {
  Q_OBJECT
 public:
  explicit ImplantEntryDialog(std::function<void(const Json& implant)> onAdd,
                              QWidget* parent = nullptr);

  void addImplant();

 private:
  std::function<void(const Json&)> onAdd_;
  QLineEdit* name_;
  QLineEdit* serial_;
  QLineEdit* quantity_;
  QLabel* error_;
};

// Shows the dialog in the middle of the window of `context`.
void openImplantEntryDialog(QWidget* context, std::function<void(const Json& implant)> onAdd);

}  // namespace hc
