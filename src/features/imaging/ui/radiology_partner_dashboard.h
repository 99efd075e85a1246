#pragma once
// The radiology unit's body of the partner workspace (roles "RADIOLOGY" and
// "RAD_TECH", and hospital administrators on the radiology location): a
// lookup bar that opens a scan request by its number, the workspace's scan
// requests (PartnerPortalState::partnerOrders), and the report sheet that
// files findings, a PACS link, a report document and a zip of the images for
// one request.
//
// The body keeps no list of its own: it shows the workspace notifier's state
// and calls it. Loading the requests, uploading the report (through the
// outbox when the server cannot be reached) and telling the user what
// became of it are the workspace's. The partner workspace embeds the body
// through the dialog factory "RadiologyPartnerDashboard" (registerImaging),
// so the partners area never links this one.

#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class EmptyStatePage;
class PartnerPortalNotifier;
struct PartnerPortalState;
class SheetActionButton;

class RadiologyPartnerDashboard : public QWidget {
  Q_OBJECT
 public:
  // Watches `notifier`, or partnerPortal()'s when none is given.
  explicit RadiologyPartnerDashboard(PartnerPortalNotifier* notifier = nullptr,
                                     QWidget* parent = nullptr);

  PartnerPortalNotifier& notifier() const;
  QLineEdit* lookupField() const { return lookup_; }

  // "LOOKUP": the field's text read as a whole number above 0 opens the
  // report sheet for that request, listed or not; any other text (letters,
  // nothing) does nothing.
  void lookupScanRequest();

 private:
  void retranslate();
  void render(const PartnerPortalState& state);
  QWidget* buildRow(const Json& order, QWidget* parent);

  QPointer<PartnerPortalNotifier> notifier_;
  QLineEdit* lookup_;
  QPushButton* lookupButton_;
  QStackedWidget* body_;
  EmptyStatePage* empty_;
  QVBoxLayout* list_;
};

// The body for the workspace's radiology roles, over `notifier` (none:
// partnerPortal()).
QWidget* buildRadiologyPartnerDashboard(PartnerPortalNotifier* notifier = nullptr,
                                        QWidget* parent = nullptr);

// A row's title and subtitle: "patient_name" ("Inpatient" / "مريض منوم"
// without one) and "<modality> - <test_name>" (each empty when absent).
QString radiologyRowTitle(const Json& order, bool arabic);
QString radiologyRowSubtitle(const Json& order);

// The report sheet of request `requestId`: findings (three lines), the
// viewer link, "Report PDF" (a PDF or image) and "DICOM ZIP" (a zip) shown
// by the picked file's own name, and SUBMIT, which sends everything as it is
// (nothing is required) through PartnerPortalNotifier::submitRadiologyReport
// and is disabled while that runs. The sheet closes once the report was
// sent or kept in the outbox and stays open with its values when refused.
class RadiologyReportSheet : public QWidget {
  Q_OBJECT
 public:
  RadiologyReportSheet(PartnerPortalNotifier& notifier, qint64 requestId, bool arabic,
                       QWidget* parent = nullptr);

  qint64 requestId() const { return requestId_; }
  const std::optional<QString>& reportFile() const { return reportFile_; }
  const std::optional<QString>& dicomArchive() const { return dicomArchive_; }
  bool isSubmitting() const { return submitting_; }

  // The pickers; a cancelled pick keeps the earlier choice.
  QCoro::Task<> pickReport();
  QCoro::Task<> pickArchive();
  // Sends the report. Never throws.
  QCoro::Task<> submitReport();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  qint64 requestId_;
  bool arabic_;
  bool submitting_ = false;
  std::optional<QString> reportFile_;
  std::optional<QString> dicomArchive_;
  QPlainTextEdit* findings_;
  QLineEdit* link_;
  QPushButton* report_;
  QPushButton* archive_;
  SheetActionButton* submit_;
};

// openRadiologyReportDialog: the report sheet for `requestId` over `context`.
void openRadiologyReportDialog(QWidget* context, PartnerPortalNotifier& notifier, qint64 requestId);

}  // namespace hc
