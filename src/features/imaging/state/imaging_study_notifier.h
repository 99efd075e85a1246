#pragma once
// One radiology study (the scan images of one radiology order) and its
// reading assistant, the "Diagnostic Professor": a server-side model that
// comments on the images and answers the doctor's follow-up questions.
//
//   ImagingStudyNotifier& study = imagingStudyProvider().watch(studyId, this);
//   connect(&study, &ImagingStudyNotifier::stateChanged, this, &Viewer::render);
//
// The holder creates the notifier on the first watch of a study id and
// starts its load at once; it drops it once no screen watches that id, so
// reopening the viewer loads again with an empty chat. Online only: nothing
// is cached and nothing is queued. Main thread only.
//
// The chat's history is plain text that only grows: each question adds a
// line break, "Doctor: " and the question before its request is sent; each
// answer adds a line break, "Professor: " and the answer. A failed turn
// leaves its question in place and adds nothing.

#include "core/json.h"
#include "core/notifier_holders.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace hc {

class ApiClient;

struct ProfessorChatMessage {
  bool isUser = false;      // the doctor's question; false for the assistant's reply
  QString text;             // the question, or the reply as Markdown
  QStringList suggestions;  // follow-up questions offered with a reply

  bool operator==(const ProfessorChatMessage&) const = default;
};

struct ImagingStudyState {
  bool isLoading = true;
  std::optional<Json> study;  // the study reply's "data"
  QStringList images;         // resolved http(s) addresses, in the server's order
  bool isAnalyzing = false;
  std::vector<ProfessorChatMessage> messages;  // oldest first
  QString history;                             // the transcript sent back with each question
  std::optional<QString> error;                // the last failure, until the viewer clears it

  // Replacements for some fields; a field left out keeps its value. With
  // clearError the error goes, whatever `error` says.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<Json> study{};
    std::optional<QStringList> images{};
    std::optional<bool> isAnalyzing{};
    std::optional<std::vector<ProfessorChatMessage>> messages{};
    std::optional<QString> history{};
    std::optional<QString> error{};
    bool clearError = false;
  };
  ImagingStudyState copyWith(Changes changes) const;

  bool operator==(const ImagingStudyState&) const = default;
};

// The failure texts of the study and its assistant (English only).
namespace imaging_errors {
inline const QString loadFailed =
    QStringLiteral("Failed to load study images. Please ensure images are uploaded.");
inline const QString noScans =
    QStringLiteral("No DICOM scans uploaded for this radiology order yet.");
inline const QString noImagesToRead =
    QStringLiteral("Cannot consult AI Professor: No scan images attached to this study.");
inline const QString connectionFailed = QStringLiteral("Connection to AI Professor failed.");
inline const QString replyUnreadable =
    QStringLiteral("Failed to process AI response. Please try again.");
inline const QString analysisComplete = QStringLiteral("Analysis complete.");
}  // namespace imaging_errors

class ImagingStudyNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts loading; call loadImagingStudy(). Image paths beginning with "/"
  // are completed with appSettings().publicWebUrl as it is when the study
  // loads.
  ImagingStudyNotifier(qint64 studyId, std::shared_ptr<ApiClient> client,
                       QObject* parent = nullptr);

  const ImagingStudyState& state() const { return state_; }
  qint64 studyId() const { return studyId_; }

  // GET the study; on success its images and data, then the automatic first
  // reading (awaited) when an image is left, else the "no scans" error. A
  // failed load is reported ("Failed to load Radiology Study <id>") and
  // keeps the images and study it had. Never throws.
  QCoro::Task<> loadImagingStudy();

  // One assistant turn: without a prompt the first reading (an empty JSON
  // object is posted and no question is added), with one a question (its
  // line is added to the chat and the history first, and both are sent).
  // A study without images refuses it with an error and sends nothing. Turns
  // may overlap; isAnalyzing goes off when the first one ends. Failures
  // land in the error (see the failure texts above): an HTTP error's own
  // "message" or "error" is shown as sent. Never throws.
  QCoro::Task<> askProfessor(std::optional<QString> prompt = std::nullopt);

  // Drops the error once the viewer has shown it.
  void clearError();

 Q_SIGNALS:
  // After every change, with the whole new state.
  void stateChanged(const hc::ImagingStudyState& state);

 private:
  void setState(ImagingStudyState next);

  qint64 studyId_;
  std::shared_ptr<ApiClient> client_;
  ImagingStudyState state_;
};

// One notifier per study id over the service locator's ApiClient, created
// with its load started and dropped once unwatched.
KeyedNotifierHolder<qint64, ImagingStudyNotifier>& imagingStudyProvider();

}  // namespace hc
