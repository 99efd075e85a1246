#pragma once
// What the laboratory's four quick-action dialogs share: their confirm
// flow, their identifier check and their pieces.
//
// A confirm button first validates its fields; when they pass, confirm()
// sets the dialog busy (the dialog disables its button), plays the haptic
// pulse and sends the one request. On success, while the dialog is still
// shown, it closes, runs its `afterClose` step and shows the success
// message on its window; on failure, while still shown, it leaves busy and
// shows netErrorMessage in the dialog's language, keeping every field. A
// reply that arrives after the dialog was dismissed is dropped. Busy
// dialogs ignore further confirms, so each sends at most one request at a
// time. Each dialog builds its confirm button with confirmButton(); the
// flow disables it while busy and shows a white spinner in place of its
// label unless the dialog keeps the label.

#include "core/bilingual.h"
#include "core/json.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/message_bar.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

struct DialogArguments;
class LisRepository;

class LisQuickDialog : public QWidget {
  Q_OBJECT
 public:
  bool isBusy() const { return busy_; }
  bool isArabic() const { return arabic_; }

  // The identifier `name` of a dialog's arguments, or nullopt (after showing
  // `refusal` in red over `context`, in the arguments' language) when the
  // opener gave none: the hub knows only the requisition of its page.
  static std::optional<qint64> requireIdentifier(QWidget* context, const DialogArguments& arguments,
                                                 const QString& name, const Bilingual& refusal);

 protected:
  // How the dialog draws its own card (its sheet or dialog has none).
  enum class Frame {
    sheet,      // the surface with rounded top corners
    dialog,     // the surface with rounded corners
    emergency,  // dark navy with a red border
  };

  LisQuickDialog(std::shared_ptr<LisRepository> repository, bool arabic, Frame frame,
                 QWidget* parent);

  void paintEvent(QPaintEvent* event) override;

  using Call = std::function<QCoro::Task<Json>(LisRepository&)>;
  using SuccessMessage = std::function<AppMessage(const Json& reply)>;
  void confirm(HapticKind haptic, Call call, SuccessMessage success,
               std::function<void()> afterClose = {});

  // Closes the sheet or dialog that holds this one (Cancel).
  void closeContainer();

  // A field's label above it, in the dialog's text colour.
  QLabel* fieldLabel(const QString& text, const QColor& color);
  // A single-line field holding `text`, named `objectName`.
  QLineEdit* lineField(const QString& objectName, const QString& text);
  // The confirm button: full width, 50 px high, white `text` (the label
  // "<objectName>Label", also the button's accessible name) after the
  // material icon `icon` (none when empty) on `color`. While busy it is
  // disabled and, unless `keepLabelWhileBusy`, shows a white spinner
  // `spinnerSize` pixels wide ("<objectName>Spinner") instead of its icon
  // and text.
  QPushButton* confirmButton(const QString& objectName, const QColor& color, const QString& text,
                             const QString& icon, int spinnerSize, bool keepLabelWhileBusy = false);

 private:
  // Whether the sheet or dialog around it is still open (true when it is
  // shown on its own).
  bool stillShown() const;
  void showBusy(bool busy);

  std::shared_ptr<LisRepository> repository_;
  bool arabic_;
  Frame frame_;
  bool busy_ = false;
  QPushButton* confirm_ = nullptr;
  QLabel* confirmIcon_ = nullptr;
  QLabel* confirmLabel_ = nullptr;
  QWidget* spinner_ = nullptr;
  bool keepLabelWhileBusy_ = false;
};

}  // namespace hc
