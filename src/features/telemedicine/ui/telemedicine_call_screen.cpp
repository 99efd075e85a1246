/*
 * Takes a call from the permission request to the closing of the page. After the first frame the
 * screen asks for both devices, then starts the session through the shared notifier; until then it
 * shows a spinner. render() is the single place that brings the widgets in line with the state,
 * and it runs on session changes, on resize and right after the start. Refused permissions, a
 * missing media stack and the hang-up button all end in closeScreen(), whose closing_ flag also
 * stops a start still waiting for permission.
 */
#include "features/telemedicine/ui/telemedicine_call_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "features/telemedicine/data/media_permissions.h"
#include "features/telemedicine/state/video_call_notifier.h"
#include "features/telemedicine/ui/call_view.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kPermissionsRequired{u"يلزم السماح باستخدام الكاميرا والميكروفون."_s,
                                     u"Camera & Mic permissions required."_s};
const Bilingual kCallsUnavailable{u"مكالمات الفيديو غير متاحة على هذا الجهاز."_s,
                                  u"Video calls are not available on this device."_s};
const QString kWorkspaceDialog = u"ClinicalWorkspaceScreen"_s;

}  // namespace

bool isVideoCallHostRole(const std::optional<QString>& role) {
  // An unknown role counts as guest, so that side makes no offer and waits for one.
  if (!role) return false;
  return *role == u"SURGEON"_s || *role == u"DOCTOR"_s || *role == u"HOSPITAL_ADMIN"_s;
}

TelemedicineCallScreen::TelemedicineCallScreen(QString appointmentId, Router* router,
                                               RoleSource role, QWidget* parent)
    : QWidget(parent),
      appointmentId_(std::move(appointmentId)),
      router_(router),
      role_(std::move(role)),
      notifier_(videoCallProvider().watch(this)) {
  setObjectName(u"telemedicineCallScreen"_s);
  setAttribute(Qt::WA_OpaquePaintEvent);
  spinner_ = new ProgressSpinner(kCallSky, 36, this);
  spinner_->setObjectName(u"callStartingSpinner"_s);

  connect(&notifier_, &VideoCallNotifier::mediaUnavailable, this, [this] {
    if (closing_) return;
    showMessage(this, AppMessage{kCallsUnavailable.pick(isArabicUi()), kCallRed, kMessageDuration});
    closeScreen();
  });
  connect(&notifier_, &VideoCallNotifier::stateChanged, this, [this] { render(); });
  // Waits for the first frame so that the spinner is on screen before permission is requested.
  runAfterFirstFrame(this, [this] { fireAndForget(startTelemedicineCall()); });
  render();
}

TelemedicineCallScreen::~TelemedicineCallScreen() = default;

QCoro::Task<> TelemedicineCallScreen::startTelemedicineCall() {
  // The screen may be destroyed during the wait below. After it, self has to be tested before any
  // member, closing_ included, is touched.
  QPointer<TelemedicineCallScreen> self(this);
  // 1. Both devices together.
  std::shared_ptr<MediaPermissions> permissions = createMediaPermissions();
  const MediaPermissionGrant grant = co_await permissions->requestCameraAndMicrophone();
  // 2. Refused (even one of them): the message, then close.
  if (!grant.both()) {
    if (self && !closing_) {
      showMessage(this,
                  AppMessage{kPermissionsRequired.pick(isArabicUi()), kCallRed, kMessageDuration});
      closeScreen();
    }
    co_return;
  }
  // 3. Closed meanwhile.
  if (!self || closing_) co_return;
  // 4. - 6.
  started_ = true;
  // Read only now, after the wait, and kept: the same value picks the offering side and later
  // decides whether the workspace may appear.
  host_ = isVideoCallHostRole(role_ ? role_() : std::nullopt);
  notifier_.startSession(appointmentId_, host_);
  // The session exists once startSession() returns, so the call view can replace the spinner
  // without waiting for a tick.
  render();
}

void TelemedicineCallScreen::render() {
  VideoCallSession* session = notifier_.session();
  const bool live = started_ && session;
  spinner_->setVisible(!live);
  if (!live) {
    const QSize hint = spinner_->sizeHint();
    spinner_->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2,
                          hint.width(), hint.height());
    update();
    return;
  }
  // Built once, on the first live pass, and bound to that session; later passes only resize and
  // refresh it.
  if (!row_) {
    row_ = new QWidget(this);
    row_->setObjectName(u"callRow"_s);
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QPointer<TelemedicineCallScreen> self(this);
    callView_ = buildCallView(
        *session, notifier_,
        [self] {
          if (self) self->closeScreen();
        },
        row_);
    layout->addWidget(callView_, 4);
    row_->show();
  }
  bool okNumber = false;
  // The workspace needs a numeric visit id: " 42 " gives 42, while "A-17" fails and leaves the
  // call view alone at any width.
  const qint64 visitId = appointmentId_.trimmed().toLongLong(&okNumber);
  const bool wide = host_ && okNumber && width() > kWideLayoutWidth;
  // Created the first time there is room and afterwards only hidden or shown, so narrowing the
  // window doesn't discard what the pane holds.
  if (wide && !workspace_) {
    auto* layout = static_cast<QHBoxLayout*>(row_->layout());
    divider_ = new QWidget(row_);
    divider_->setObjectName(u"callDivider"_s);
    divider_->setFixedWidth(1);
    divider_->setAttribute(Qt::WA_StyledBackground);
    divider_->setStyleSheet(u"background: rgba(255, 255, 255, 31);"_s);
    layout->addWidget(divider_);
    if (const DialogFactory* factory = featureDialogRegistry().findDialog(kWorkspaceDialog)) {
      workspace_ =
          (*factory)(DialogArguments{QVariantMap{{u"visitId"_s, QVariant::fromValue(visitId)}}});
    } else {
      workspace_ =
          new ScreenPlaceholderPage(kWorkspaceDialog, u"/telemedicine/"_s + appointmentId_, {});
    }
    workspace_->setObjectName(u"callWorkspacePane"_s);
    // Stretch 4 to 6: a 1001 wide row less the 1 wide divider gives the call 400 and the workspace
    // 600, if their minimum sizes allow.
    layout->addWidget(workspace_, 6);
  }
  if (workspace_) {
    workspace_->setVisible(wide);
    divider_->setVisible(wide);
  }
  row_->setGeometry(rect());
  callView_->refresh();
  update();
}

void TelemedicineCallScreen::closeScreen() {
  // A second request, such as a double click on hang up, would otherwise pop the page beneath as
  // well.
  if (closing_) return;
  closing_ = true;
  // After the event that asked for it (a button of this screen may be
  // running its click).
  QTimer::singleShot(0, this, [this] {
    // With no page to return to, as when the call was opened directly, the router goes to the
    // root; without a router the screen just hides.
    if (router_ && router_->canPop()) {
      router_->pop();
    } else if (router_) {
      router_->go(u"/"_s);
    } else {
      hide();
    }
  });
}

void TelemedicineCallScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Fills everything because the widget is marked opaque; the colour switches under the same
  // condition that replaces the spinner with the call.
  painter.fillRect(rect(), started_ && notifier_.session() ? kCallNavy : QColor(Qt::black));
}

void TelemedicineCallScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Crossing the wide-layout limit adds or hides the workspace here.
  render();
}

}  // namespace hc
