#pragma once
// The drug-safety step of a prescription: the server's audit of the drug for
// the visit, and when it does not pass, the clinical decision support
// intercept, a sheet that lists every alert and lets the doctor cancel or
// override them.
//
//   if (!co_await runDrugSafetyAudit(composer, name, QString::number(visitId))) co_return;
//
// The intercept takes 90 % of the window's height. With a critical block a
// click outside it or Escape does nothing (it must be answered); otherwise
// either dismisses it, which counts as cancelling. "AUTHORIZE OVERRIDE" is
// enabled only while the responsibility box is ticked and the justification
// holds a character that is not blank; the justification only gates the
// button and goes nowhere. Its texts follow the application's language.

#include "features/acute/data/drug_safety_audit.h"

#include <QColor>
#include <QObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class BottomSheet;
class SpecialtyClinicalRepository;

// The colour and background of an alert of `severity` ("FATAL", "CRITICAL",
// "HIGH", "WARNING"; any other is shown in the neutral blue).
struct CdsSeverityStyle {
  QColor color;
  QColor background;
};
CdsSeverityStyle cdsSeverityStyle(const QString& severity);

// One alert: its severity badge and title, the drug it interacts with, the
// mechanism and the recommendation (Arabic texts when `arabic` and present).
QWidget* buildCdsAlertCard(const DrugSafetyAlert& alert, bool arabic, QWidget* parent = nullptr);

class CdsInterceptDialog : public QWidget {
  Q_OBJECT
 public:
  CdsInterceptDialog(DrugSafetyAudit audit, QString medicationName, bool arabic,
                     QWidget* parent = nullptr);

  const DrugSafetyAudit& audit() const { return audit_; }
  QPlainTextEdit* justificationField() const { return justification_; }
  QCheckBox* responsibilityBox() const { return responsibility_; }
  QPushButton* overrideButton() const { return override_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshOverride();

  DrugSafetyAudit audit_;
  QPlainTextEdit* justification_ = nullptr;
  QCheckBox* responsibility_ = nullptr;
  QPushButton* override_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Opens the intercept over `context`'s window after a heavy haptic pulse and
// answers how it closed: true for an authorised override, false for a
// cancel, the close button or a dismissal (also when the sheet goes without
// an answer).
QCoro::Task<bool> showCdsIntercept(DrugSafetyAudit audit, QWidget* context, QString medicationName);

// Audits `medicationName` for visit `visitId` through `repository` (the
// service locator's when null) and answers whether the prescription may go
// on: true when the audit passes (a failed audit passes), else the
// intercept's answer; false when `context` has gone, or its sheet is
// closing, by the time the audit is in. Any failure answers true. Never
// throws.
QCoro::Task<bool> runDrugSafetyAudit(QWidget* context, QString medicationName, QString visitId,
                                     std::shared_ptr<SpecialtyClinicalRepository> repository = {});

// How a sheet ended, for a coroutine that waits for it: fires answered()
// once, with the accepted value read as a flag, with false for a dismissal,
// or when the sheet is destroyed first.
class SheetAnswer : public QObject {
  Q_OBJECT
 public:
  explicit SheetAnswer(BottomSheet* sheet);

 Q_SIGNALS:
  void answered(bool value);

 private:
  void answer(bool value);
  bool done_ = false;
};

}  // namespace hc
