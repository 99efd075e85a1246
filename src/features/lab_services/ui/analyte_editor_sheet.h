#pragma once
// The analyte editor of the test dictionary: a new analyte, or the fields
// of an existing one, saved with POST "lis/analytes/" or PUT
// "lis/analytes/<id>/" (analyteBody, analyte_dictionary.h).
//
//   openAnalyteEditorSheet(screen, repository, analyte, isArabicUi(), reload);
//
// The name, short code and unit are required and the specimen volume must
// be a number above 0; otherwise an amber message and nothing is sent. While
// the request runs the save button is disabled with a spinner. Success
// closes the sheet, runs `saved` and reports it in green; a failure keeps
// the sheet and what was typed and shows "Error: <text>" in red.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;

namespace hc {

class LabServicesRepository;
struct AnalyteDraft;

class AnalyteEditorSheet : public SheetCard {
  Q_OBJECT
 public:
  // `analyte`: the server's map of the analyte to edit; null for a new one.
  AnalyteEditorSheet(std::shared_ptr<LabServicesRepository> repository, Json analyte, bool arabic,
                     std::function<void()> saved, QWidget* parent = nullptr);
  ~AnalyteEditorSheet() override;

  bool isSaving() const { return saving_; }
  // What the fields hold now.
  AnalyteDraft draft() const;

  // "SAVE TO CATALOG".
  void saveAnalyte();

 private:
  QLineEdit* field(const QString& objectName, const QString& text);

  std::shared_ptr<LabServicesRepository> repository_;
  std::optional<qint64> id_;
  std::function<void()> saved_;
  QString tubeAsReceived_;
  QLineEdit* name_;
  QLineEdit* nameAr_;
  QLineEdit* shortCode_;
  QLineEdit* unit_;
  QComboBox* tube_;
  QLineEdit* turnaround_;
  QLineEdit* loinc_;
  QLineEdit* volume_;
  SheetActionButton* save_;
  bool saving_ = false;
};

// Opens the editor over `context` and returns at once.
void openAnalyteEditorSheet(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                            const Json& analyte, bool arabic, std::function<void()> saved);

}  // namespace hc
