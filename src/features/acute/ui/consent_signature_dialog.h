#pragma once
// Informed consent with a drawn signature: the intervention, the signer
// (patient or legal guardian), the risks disclosed and a signature pad, sealed
// in one multipart request (featureDialogRegistry()'s "ConsentSignatureDialog"
// {patientId, visitId, patientName, procedure}, behind openConsentSheet and
// openVisitConsentSheet). Online only: nothing is queued or kept.
//
// The consent is filed against `patientId` when the opener gives one;
// otherwise against the patient of the open consultation `visitId`
// (openConsultations()), and never against the visit's number: without that
// patient, sealing says so and sends nothing. Sealing without a signature
// says "Please capture patient/guardian signature." and sends nothing. The
// signature goes from memory into the request (renderSignaturePng). Only a
// reply whose "status" is "success" seals the consent (green message, sheet
// closed); a refusal or a failure shows the shared error text and keeps the
// sheet with its entries and the signature.
//
// The title, the signature caption and both buttons follow the language;
// the field labels and the two messages about the signature and the seal are
// English.

#include "core/bilingual.h"
#include "shell/widgets/ui/screen_painters.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QByteArray>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace hc {

struct DialogArguments;

// The touch signature pad: a drag appends its positions (pad coordinates), its
// end appends a stroke break; white with a thin border, strokes drawn by
// SignaturePadPainter.
class SignaturePad : public QWidget {
  Q_OBJECT
 public:
  explicit SignaturePad(QWidget* parent = nullptr);

  const SignaturePadPainter::Points& points() const { return points_; }
  void clear();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SignaturePadPainter::Points points_;
  bool dragging_ = false;
};

// The pad as a PNG, drawn at pixel ratio 3 on white (works offscreen); none
// when the pad is not laid out or the image cannot be encoded.
std::optional<QByteArray> renderSignaturePng(const SignaturePad& pad);

class ConsentSignatureDialog : public SheetCard {
  Q_OBJECT
 public:
  explicit ConsentSignatureDialog(const DialogArguments& arguments, QWidget* parent = nullptr);

  static const Bilingual& missingSignatureText();
  static const Bilingual& sealedText();
  // The risks and the intervention the sheet starts with when the opener
  // names none.
  static const Bilingual& defaultRisks();
  static const Bilingual& defaultIntervention();
  // The opener named no patient and the visit's consultation is not open.
  static const Bilingual& noPatientText();

  // The seal action; ignored while a submission runs.
  void submitSignedConsent();

  SignaturePad* pad() const { return pad_; }

 Q_SIGNALS:
  // A submission's outcome is in (before the sheet closes).
  void submissionFinished(bool sealed);

 private:
  // The patient the consent is filed against, or none.
  std::optional<QString> consentPatient() const;
  void setSubmitting(bool submitting);

  QString patientId_;
  qint64 visitId_;
  bool submitting_ = false;
  QLineEdit* intervention_;
  QLineEdit* signer_;
  QPlainTextEdit* risks_;
  SignaturePad* pad_;
  SheetActionButton* seal_;
};

}  // namespace hc
