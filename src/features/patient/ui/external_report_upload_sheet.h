#pragma once
// The sheet where a patient adds a report made elsewhere to their own
// record: a laboratory result or a radiology scan, its name, an optional
// result or note and a PDF or image file, handed to
// PatientPortalNotifier::uploadExternalReport.
//
// A name is required (blanks pass and are sent trimmed); without a file an
// orange notice asks for one and nothing is sent. Uploaded or queued, the
// sheet closes; refused, it stays open with its entries and the server's
// message in red. Changing the tab empties the name, the notes and the file.
// "UPLOAD TO TIMELINE" is disabled while an upload runs.

#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;

namespace hc {

class PatientPortalNotifier;
class SheetActionButton;
struct PatientPortalState;

class ExternalReportUploadSheet : public SheetCard {
  Q_OBJECT
 public:
  ExternalReportUploadSheet(PatientPortalNotifier& portal, bool arabic, QWidget* parent = nullptr);

  static const QStringList& allowedExtensions();

  QTabBar* tabs() const { return tabs_; }
  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* attachBox() const { return attach_; }
  SheetActionButton* uploadButton() const { return upload_; }
  const std::optional<QString>& attachedFile() const { return attachedFile_; }

  void pickExternalReportFile();
  void submitExternalReport();

 private:
  void showAttachedFile();
  void follow(const PatientPortalState& state);

  QPointer<PatientPortalNotifier> portal_;
  QTabBar* tabs_;
  QLineEdit* name_;
  QLabel* nameError_;
  QPlainTextEdit* notes_;
  QPushButton* attach_;
  QLabel* attachIcon_;
  QLabel* attachText_;
  QLabel* refusal_;
  SheetActionButton* upload_;
  std::optional<QString> attachedFile_;
};

// Opens the sheet over `context`'s window (it may take the full height).
ExternalReportUploadSheet* openExternalReportUploadSheet(QWidget* context,
                                                         PatientPortalNotifier& portal);

}  // namespace hc
