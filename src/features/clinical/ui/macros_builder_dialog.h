#pragma once
// The macros builder: the doctor writes a template snippet for one
// consultation field and saves it, or deletes a saved one.
//
// Registered as the feature dialog "MacrosBuilderDialog" ({"visitId",
// "arabic"}); the notes tab and the hub open it through openMacrosSheet().
// The visit serves only to find its workspace notifier: the saved list is
// the "macros" map of its state (redrawn whenever the state changes), and a
// save or a delete reloads it.
//
// Save: both snippets blank sends nothing and says in red that a text is
// needed. Otherwise POST
// "doctor/macros/manage/" {"field_name", "text_en", "text_ar"} (trimmed; a
// blank snippet goes as ""). "success": the snippets empty, the target stays,
// the workspace reloads and a green message says so; any failure or refusal
// shows "Error: " and the reason in red and keeps the snippets. Delete: a
// card's delete button sends DELETE "doctor/macros/manage/<id>/" and stays
// disabled until it ends; success reloads the workspace, a failure says so.
// Online only: nothing is queued. Texts follow the dialog's language flag;
// the field names exist in English only.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/state/clinical_workspace_provider.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class ApiClient;
class ProgressSpinner;
struct ClinicalWorkspaceState;
struct DialogArguments;

// The fields a macro can be attached to, key and label, in menu order.
const std::vector<std::pair<QString, Bilingual>>& macroTargetFields();

// The label of a macro's field key in one language; a key the table lacks as
// words ("chief_complaint" -> "Chief complaint").
QString macroTargetLabel(const QString& key, bool arabic);

class MacrosBuilderDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<ApiClient> client;
    // The visits' workspace notifiers (the application's when null).
    ClinicalWorkspaceHolder* workspaces = nullptr;
  };

  static const Bilingual& savedText();
  static const Bilingual& emptyListText();

  MacrosBuilderDialog(qint64 appointmentId, bool arabic, Dependencies deps,
                      QWidget* parent = nullptr);
  ~MacrosBuilderDialog() override;

  QString targetField() const;
  bool isSaving() const { return isSaving_; }

  // The save button's action: starts a save; nothing while one runs.
  void saveMacro();
  // A card's delete action; nothing while that macro's delete runs.
  void deleteMacro(qint64 id);

 Q_SIGNALS:
  void saveFinished(bool saved);
  void deleteFinished(qint64 id, bool deleted);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runSave(QString field, QString english, QString arabic);
  QCoro::Task<> runDelete(qint64 id);
  void renderMacros(const ClinicalWorkspaceState& state);
  void setSaving(bool saving);
  bool stillShown();
  ClinicalWorkspaceNotifier& workspace();

  qint64 appointmentId_;
  bool arabic_;
  Dependencies deps_;
  bool isSaving_ = false;
  std::set<qint64> deleting_;

  QComboBox* target_;
  QPlainTextEdit* arabicSnippet_;
  QPlainTextEdit* englishSnippet_;
  QPushButton* save_;
  ProgressSpinner* spinner_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
};

// The factory of the feature dialog "MacrosBuilderDialog": the application's
// client and workspace notifiers.
QWidget* buildMacrosBuilderDialog(const DialogArguments& arguments);

}  // namespace hc
