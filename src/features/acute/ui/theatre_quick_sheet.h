#pragma once
// What the theatre's two quick sheets share (the surgery milestones and the
// implant log that the quick-action hub opens): their card with rounded top
// corners, the header (an icon in a tinted box, the title, "Case: " with the
// case label, a close button), the notice shown when the hub knows no
// surgical case, and the one-request flow.
//
// send() sets the sheet busy (the sheet disables its controls through
// busyChanged) and runs the request. A reply whose "status" is "success",
// while the sheet is still shown, closes it and shows the success message
// on its window. Anything else, a refusal included, shows "Failed: " with
// the shared error mapper's text in red and leaves the sheet open with its
// entries. While busy further sends are ignored, so each sheet has at most
// one request on the way. Messages are English in both languages.

#include "core/bilingual.h"
#include "core/json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace hc {

struct DialogArguments;
class SurgeryRepository;

class TheatreQuickSheet : public QWidget {
  Q_OBJECT
 public:
  // The case identifier, none when the opener gave none (or one below 1).
  const std::optional<qint64>& caseId() const { return caseId_; }
  bool isArabic() const { return arabic_; }
  bool isBusy() const { return busy_; }

  static const Bilingual& failedPrefix();  // "Failed: "

 Q_SIGNALS:
  void busyChanged(bool busy);
  // Fires once the outcome of a request is in (before the sheet closes).
  void requestFinished();

 protected:
  // Reads "caseId" and "caseLabel"; the language follows the locale.
  TheatreQuickSheet(std::shared_ptr<SurgeryRepository> repository, const DialogArguments& arguments,
                    QWidget* parent);

  void paintEvent(QPaintEvent* event) override;

  // The header and, without a case, the notice `noCase`; returns the column
  // that the sheet fills below them.
  QVBoxLayout* buildFrame(const QString& icon, const QColor& accent, const Bilingual& title,
                          const Bilingual& noCase);

  using Request = std::function<QCoro::Task<Json>(SurgeryRepository& repository, qint64 caseId)>;
  // Does nothing while busy or without a case.
  void send(Request request, QString successText);

 private:
  bool stillShown() const;
  void setBusy(bool busy);

  std::shared_ptr<SurgeryRepository> repository_;
  std::optional<qint64> caseId_;
  QString caseLabel_;
  bool arabic_;
  bool busy_ = false;
};

}  // namespace hc
