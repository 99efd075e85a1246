#pragma once
// The laboratory's body of the partner workspace (roles "LABORATORY" and
// "LAB_TECH"): a lookup bar that opens a request by its number, the incoming
// laboratory requests of the workspace (PartnerPortalState::partnerOrders)
// and the sheet that answers one with a result and, optionally, a report
// file.
//
// The body keeps no list of its own: it shows the workspace notifier's state
// and calls it. Loading the requests, sending the result (through the
// outbox when the server cannot be reached) and telling the user what became
// of it are the workspace's. The partner workspace embeds the body through
// the dialog factory "LabPartnerDashboard" (registerLab), so the partners
// area never links this one.

#include "core/bilingual.h"
#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class EmptyStatePage;
class PartnerPortalNotifier;
struct PartnerPortalState;
class SheetActionButton;

class LabPartnerDashboard : public QWidget {
  Q_OBJECT
 public:
  // Watches `notifier`, or partnerPortal()'s when none is given.
  explicit LabPartnerDashboard(PartnerPortalNotifier* notifier = nullptr,
                               QWidget* parent = nullptr);

  PartnerPortalNotifier& notifier() const;

  // "LOOKUP": the field's text read as a whole number above 0 opens the
  // upload sheet for that request (listed or not); any other text does
  // nothing.
  void lookUpRequest();

  static const Bilingual& emptyText();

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

// The body for the workspace's laboratory roles, over partnerPortal().
QWidget* buildLabPartnerDashboard(QWidget* parent = nullptr);

// The sheet that uploads the result of request `requestId`: result value,
// normal range ("Normal" at first), abnormal flags and an optional PDF or
// image report. "SUBMIT" sends the texts as typed through
// PartnerPortalNotifier::submitLabResult and is disabled while that runs;
// the sheet closes once the result was sent or kept in the outbox and stays
// open with its values otherwise.
class LabResultUploadSheet : public QWidget {
  Q_OBJECT
 public:
  LabResultUploadSheet(PartnerPortalNotifier& notifier, qint64 requestId, bool arabic,
                       QWidget* parent = nullptr);

  qint64 requestId() const { return requestId_; }
  const std::optional<QString>& reportFile() const { return reportFile_; }
  bool isSubmitting() const { return submitting_; }

  // The file picker for one PDF or image; a cancelled pick keeps the file.
  QCoro::Task<> attachReport();
  // Sends the result. Never throws.
  QCoro::Task<> submitResult();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  qint64 requestId_;
  bool arabic_;
  bool submitting_ = false;
  std::optional<QString> reportFile_;
  QLineEdit* value_;
  QLineEdit* range_;
  QLineEdit* flags_;
  QPushButton* attach_;
  SheetActionButton* submit_;
};

// Opens the upload sheet for `requestId` over `context`.
void openLabResultUploadSheet(QWidget* context, PartnerPortalNotifier& notifier, qint64 requestId);

}  // namespace hc
