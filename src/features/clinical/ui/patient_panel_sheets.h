#pragma once
// The two forms the workspace's patient panel opens.
//
// SafetyAlertsSheet, "Update Medical Alerts": the special note, allergies
// and chronic conditions, prefilled from the panel; "SAVE ALERTS" sends them
// as typed through ClinicalWorkspaceNotifier::saveSafetyAlerts of the
// visit and stays busy until the write is posted, queued or refused. Posted,
// queued, or nothing to save (no patient identifier): the sheet closes.
// Refused: it stays open (the workspace shows the server's reason).
//
// PortalPasswordResetDialog, "Reset Password": one field, empty for a PIN
// the server draws; "Reset & WhatsApp" sends the text exactly as typed
// ("new_password", an empty text too) through the doctor dashboard's
// resetPatientPortalPassword and stays busy until the reply, then closes.
// A reply with "wa_url" opens that link (openExternalUrl); nothing else of
// the reply is shown.

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace hc {

class ProgressSpinner;

class SafetyAlertsSheet : public QWidget {
  Q_OBJECT
 public:
  SafetyAlertsSheet(qint64 appointmentId, const QString& specialNote, const QString& allergies,
                    const QString& chronicConditions, QWidget* parent = nullptr);

  // Opens the sheet over the window of `context`.
  static SafetyAlertsSheet* open(QWidget* context, qint64 appointmentId, const QString& specialNote,
                                 const QString& allergies, const QString& chronicConditions);

  QLineEdit* specialNoteField() const { return specialNote_; }
  QLineEdit* allergiesField() const { return allergies_; }
  QLineEdit* chronicField() const { return chronic_; }
  QPushButton* saveButton() const { return save_; }
  bool isSaving() const { return saving_; }

  QCoro::Task<> save();

 private:
  void setSaving(bool saving);

  qint64 appointmentId_;
  bool saving_ = false;
  QLineEdit* specialNote_;
  QLineEdit* allergies_;
  QLineEdit* chronic_;
  QPushButton* save_;
  ProgressSpinner* spinner_;
};

class PortalPasswordResetDialog : public QWidget {
  Q_OBJECT
 public:
  PortalPasswordResetDialog(const QString& patientId, const QString& patientName,
                            QWidget* parent = nullptr);

  static PortalPasswordResetDialog* open(QWidget* context, const QString& patientId,
                                         const QString& patientName);

  QLineEdit* passwordField() const { return password_; }
  QPushButton* resetButton() const { return reset_; }
  bool isResetting() const { return resetting_; }

  QCoro::Task<> reset();

 private:
  QString patientId_;
  bool resetting_ = false;
  QLineEdit* password_;
  QPushButton* reset_;
  ProgressSpinner* spinner_;
};

}  // namespace hc
