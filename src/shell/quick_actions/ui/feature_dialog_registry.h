#pragma once
// The feature dialogs behind the shared openers, filled by the feature areas.
//
// The quick-action hub and the feature screens open other areas' dialogs
// through the openers (feature_openers.h). The shell never includes feature
// code: each area adds, from its register<Area>() function at start-up,
//   - a factory for each of its dialogs, under the dialog's name
//     ("FxConverterDialog"); the openers decide how it is presented;
//   - its own openers that the hub calls, under the opener's name
//     ("openAdvanceDepositSheet").
// A dialog or opener that no area has added yet opens the shared placeholder
// page under the target's name. Fill the registry before the first page is
// shown; it is read, never changed, while the application runs.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

class QWidget;

namespace hc {

// The arguments an opener hands to a dialog, by name. The names are the
// dialog's constructor parameters: "visitId", "admissionId", "caseId",
// "erCaseId", "specimenId", "recordId", "procedureId" (integers); "patientId", "requisition"
// (texts); "patientName", "patientLabel", "caseLabel", "bedLabel", "label",
// "chiefComplaint", "procedure", "payeeName", "payeeKind", "module",
// "date", "time" (texts); "baseFee", "amount" (numbers); "arabic" (the
// language flag); "patient" (a map); "onSaved" (a std::function<void()> the
// dialog runs after it saved).
struct DialogArguments {
  QVariantMap values;

  qint64 integer(const QString& name, qint64 fallback = 0) const;
  QString text(const QString& name, const QString& fallback = {}) const;
  double number(const QString& name, double fallback = 0.0) const;
  bool flag(const QString& name, bool fallback = false) const;
  QVariantMap map(const QString& name) const;
  // A std::function<void()> held under `name`; empty when there is none.
  std::function<void()> callback(const QString& name) const;

  bool operator==(const DialogArguments&) const = default;
};

// Builds the content of one dialog; the sheet or dialog takes ownership.
using DialogFactory = std::function<QWidget*(const DialogArguments& arguments)>;
// An area's own opener: presents its dialog over `context` and returns at once.
using AreaOpener = std::function<void(QWidget* context, const DialogArguments& arguments)>;

class FeatureDialogRegistry {
 public:
  // Both throw StateError when the name already has an entry.
  void addDialog(const QString& dialog, DialogFactory factory);
  void addOpener(const QString& opener, AreaOpener run);

  const DialogFactory* findDialog(const QString& dialog) const;
  const AreaOpener* findOpener(const QString& opener) const;

  // Tests only: forgets every entry.
  void clear();

 private:
  std::map<QString, DialogFactory> dialogs_;
  std::map<QString, AreaOpener> openers_;
};

// The registry of the application.
FeatureDialogRegistry& featureDialogRegistry();

}  // namespace hc
