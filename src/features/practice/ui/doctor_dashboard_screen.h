#pragma once
// The doctor's "Clinical Command Center" (route "/doctor/dashboard"): the
// profile banner, the greeting with "Add Receptionist" and "Booking Link",
// the day bar with its 14-day chip strip, the four totals of the selected
// day, the worklist and the side column (diagnostics, referrals, the week).
//
// It watches the practice notifier and the signed-in user of the auth
// notifier. After its first frame it loads the selected day and, not waited
// for, the referrals. Selecting a day loads it at once and reloads the
// referrals once the selection has rested for `referralsDebounce` (a burst of
// selections loads every day and the referrals once); closing the page
// cancels that reload.
//
// Layouts by the page's width: wide above 1080 (worklist and side column 7:4,
// four tile columns), medium above 768 (6:4, four columns), narrow at 768 and
// below (the side column under the worklist, two columns).
//
// Worklist rows: Call In and Mark No-Show are disabled while that row's
// status change runs, and a refused change shows as a red message. A
// booking made on this device and not yet synced has Call In, Mark No-Show
// and Examine disabled with a "pending sync" hint.

#include "core/bilingual.h"
#include "core/clock.h"
#include "features/practice/data/queue_entry.h"
#include "shell/auth/user_profile.h"
#include "shell/widgets/lazy_list_model.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace hc {

class AuthNotifier;
class ClockTimer;
class ConnectionStatus;
class DoctorDashboardNotifier;
class LazyListView;
class ReferralsCard;
class Router;
struct AuthState;
struct DoctorDashboardState;

// The name the greeting uses: the last word of a name of two or more words,
// a one-word name itself, "" for an empty name, "Consultant" / "الطبيب
// الاستشاري" with no user.
QString doctorGreetingName(const std::optional<UserProfile>& user, const QString& languageCode);
// True with no user, and for an incomplete SURGEON or DOCTOR profile.
bool doctorProfileBannerWanted(const std::optional<UserProfile>& user);
// "<server>/public/doctors/<name>": the full name in lower case with "-" for
// each blank, as one percent-encoded path segment ("" for an empty name).
QString doctorBookingLink(const QString& serverBase, const UserProfile& user);

class DoctorDashboardScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kReferralsDebounce{250};
  enum class Layout { wide, medium, narrow };

  struct Dependencies {
    Router& router;
    DoctorDashboardNotifier& notifier;
    AuthNotifier& auth;
    Clock& clock = appClock();
    std::chrono::milliseconds referralsDebounce = kReferralsDebounce;
    // The server address of the booking link; serverWebBase() when empty.
    QString serverBase = {};
  };

  explicit DoctorDashboardScreen(Dependencies deps, QWidget* parent = nullptr);
  ~DoctorDashboardScreen() override;

  // Selects `date`: a selection tick, the day loaded at once, the referrals
  // after the debounce.
  void selectDashboardDate(const QDate& date);

  Layout layoutMode() const { return layout_; }
  int tileColumns() const;
  // The first day of the strip (today minus 3); the strip holds 14 days.
  QDate firstChipDate() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildBanner();
  QWidget* buildGreeting();
  QWidget* buildDayBar();
  QWidget* buildTiles();
  QWidget* buildWorklistCard();
  QWidget* buildSideColumn();
  // `widget` (a label or a button) shows `text` in the current language.
  template <typename W>
  W* translated(W* widget, Bilingual text);
  void retranslate();
  void renderStation();
  void render(const DoctorDashboardState& state);
  void renderUser(const AuthState& state);
  void renderDayBar(const DoctorDashboardState& state);
  void renderTiles(const DoctorDashboardState& state);
  void renderWorklist(const DoctorDashboardState& state);
  QWidget* makeWorklistRow();
  void applyLayout(int width);
  void changeStatus(qint64 appointmentId, const QString& status);
  // Binds the worklist rows of `appointmentId` again (its status change
  // started or ended).
  void rebindVisit(qint64 appointmentId);
  void pickDay();
  void copyBookingLink();
  void completeProfile();
  void refreshAll();
  QDate today() const;

  Dependencies deps_;
  QPointer<DoctorDashboardNotifier> notifier_;
  ClockTimer* referralsTimer_;
  Layout layout_ = Layout::wide;
  bool bannerDismissed_ = false;
  std::set<qint64> statusChanging_;
  // What the day strip shows now: a poll that brings the same day draws no
  // chip again (the worklist's rows are bound in place by its list).
  struct DrawnDays {
    QDate selected;
    QDate today;
    QString language;
    bool operator==(const DrawnDays&) const = default;
  };
  std::optional<DrawnDays> drawnDays_;

  QLabel* title_;
  QToolButton* refresh_;
  QScrollArea* scroll_;
  QWidget* banner_;
  QLabel* bannerTitle_;
  QLabel* bannerLine_;
  QPushButton* completeNow_;
  QToolButton* dismissBanner_;
  QBoxLayout* greetingRow_;
  QLabel* welcome_;
  // The station line follows the connection (connection_status.h).
  QLabel* stationIcon_;
  QLabel* stationLine_;
  ConnectionStatus* connection_;
  QBoxLayout* greetingButtons_;
  QPushButton* addReceptionist_;
  QPushButton* bookingLink_;
  QToolButton* previousDay_;
  QToolButton* nextDay_;
  QLabel* dateLabel_;
  QPushButton* todayButton_;
  QToolButton* pickDate_;
  QHBoxLayout* chips_;
  QGridLayout* tilesGrid_;
  std::vector<QWidget*> tiles_;
  std::vector<QLabel*> tileValues_;
  std::vector<QLabel*> tileLabels_;
  QBoxLayout* mainArea_;
  QWidget* worklistCard_;
  QWidget* sideColumn_;
  QLabel* worklistTitle_;
  QLabel* patientCount_;
  // The worklist: built as it scrolls into view, rows bound again in place
  // when a poll changes them.
  RowListModel<QueueEntry> worklistRows_;
  LazyListView* worklist_;
  QWidget* worklistEmpty_;
  // Fixed texts, set again when the language changes.
  std::vector<std::pair<QPointer<QWidget>, Bilingual>> fixedTexts_;
  ReferralsCard* referrals_;
};

}  // namespace hc
