#pragma once
// The full-screen video call of one appointment ("/telemedicine/:appointmentId",
// a bare route without the shell's bars).
//
// On opening it asks for the camera and the microphone together; unless both
// are granted it shows "Camera & Mic permissions required." in red for 4 s
// and closes. Otherwise it decides whether this user hosts the call (the
// roles "SURGEON", "DOCTOR" and "HOSPITAL_ADMIN", compared exactly; anyone
// else, or nobody signed in, is the guest) and starts the session through
// videoCallProvider(). Until then the screen is black with a light-blue
// spinner; after it, the call view on navy, and for a host on a screen wider
// than 900 px the call (4 parts), a 1 px line and the appointment's
// consultation workspace (6 parts; left out when the appointment id is not a
// whole number). When this device cannot run video calls, a red message says
// so and the screen closes. Closing the screen (hang up, back) lets the
// provider go, which ends the session.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hc {

class CallView;
class Router;
class VideoCallNotifier;

// True for the roles that host a call.
bool isVideoCallHostRole(const std::optional<QString>& role);

class TelemedicineCallScreen : public QWidget {
  Q_OBJECT
 public:
  // The signed-in user's role, or nullopt when nobody is signed in.
  using RoleSource = std::function<std::optional<QString>()>;
  // Wider than this, a host sees the workspace beside the call.
  static constexpr int kWideLayoutWidth = 900;

  // `router` closes the screen (back, or home when nothing is below it); a
  // null router only hides it.
  TelemedicineCallScreen(QString appointmentId, Router* router, RoleSource role,
                         QWidget* parent = nullptr);
  ~TelemedicineCallScreen() override;

  bool started() const { return started_; }
  // The consultation workspace beside the call (nullptr when not built).
  QWidget* workspacePane() const { return workspace_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Asks for the devices and starts the session (once, after the first frame).
  QCoro::Task<> startTelemedicineCall();
  void render();
  void closeScreen();

  QString appointmentId_;
  QPointer<Router> router_;
  RoleSource role_;
  VideoCallNotifier& notifier_;
  bool started_ = false;
  bool host_ = false;
  bool closing_ = false;
  QWidget* spinner_ = nullptr;
  QWidget* row_ = nullptr;
  CallView* callView_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* workspace_ = nullptr;
};

}  // namespace hc
