#pragma once
// The page of "/splash": the edition's logo and names, a progress bar and a
// status line while five timed boot steps make sure the master key is loaded,
// the core boxes needed at once are open and the facility hydration has been
// started; then it goes to its target ("/"), where the redirects choose the
// user's page. Any failure goes to "/login". The first page that ends its
// steps while shown, or any page that fails, releases the first-frame hold.
//
// Each page runs the steps once, starting from the event loop after it was
// built. A page that is no longer shown when the steps end (its router was
// replaced) neither navigates nor releases the hold.

#include "core/bilingual.h"
#include "core/clock.h"
#include "shell/navigation/router.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;

namespace hc {

class EncryptedStorage;
class RouterProvider;
class ScreenRegistry;

// The start of the one-time facility hydration, set by the composition root
// while the hydration service is wired in. Both empty: the pre-warm skips the
// hydration and logs that it did.
struct FacilityHydrationHooks {
  // Whether this facility's records were hydrated already.
  std::function<QCoro::Task<bool>()> isFacilityHydrated;
  // Hydrates the facility; started by the pre-warm, never awaited. Its own
  // failures are its concern.
  std::function<QCoro::Task<>()> hydrateFacility;
  // Whether a session is stored. Without one the server would refuse the
  // hydration: it waits for the splash that follows the first sign-in. When
  // empty, the hydration does not wait for a session.
  std::function<QCoro::Task<bool>()> hasSession;

  bool isSet() const { return isFacilityHydrated && hydrateFacility; }
};

void setFacilityHydrationHooks(FacilityHydrationHooks hooks);
const FacilityHydrationHooks& facilityHydrationHooks();

// Opens any of "sync_queue_records", "emr_offline_cache" and "user_profiles"
// that is not open, through the storage's own openers (each box keeps its
// folder and key), then starts the hydration when the facility is not
// hydrated yet and a session is stored. Never fails: a failure is logged as the warning "Pre-warm
// storage non-fatal check: <error>".
QCoro::Task<> prewarmStorage(EncryptedStorage& storage, FacilityHydrationHooks hydration);

// The work behind the steps; empty members take the application's own.
struct SplashBootWork {
  // encryptedStorage().loadMasterEncryptionKey()
  std::function<QCoro::Task<>()> loadMasterKey;
  // prewarmStorage(encryptedStorage(), facilityHydrationHooks())
  std::function<QCoro::Task<>()> prewarmStorage;
  // appClock()
  Clock* clock = nullptr;
};

class SplashBootScreen : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    // The router that shows the page; the page navigates through it.
    QPointer<Router> router;
    // Where to go when the steps are done.
    QString target = QStringLiteral("/");
    // Whether the page is still the one shown; by default, while its router
    // lives.
    std::function<bool()> isShown;
    SplashBootWork work;
  };

  explicit SplashBootScreen(Options options, QWidget* parent = nullptr);
  ~SplashBootScreen() override;

  // The status line in both languages and the progress (0 to 1) it stands for.
  const Bilingual& status() const { return status_; }
  double progress() const { return progress_; }
  // The progress the bar shows now (it moves to progress() over 380 ms).
  double shownProgress() const;
  bool started() const { return started_; }

  // Replaces the status texts and the progress and redraws.
  void setStatus(Bilingual status, double progress);

  // The status text drawn now: during a change the old text until half-way
  // through the fade, then the new one; never both.
  QString shownStatusText() const;
  // Tests and screenshots: holds the status fade at `progress` (0 to 1).
  void holdStatusFadeAt(double progress);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void start();
  QCoro::Task<> runBootSteps();
  bool isShownNow() const;
  void retranslate();

  Options options_;
  Bilingual status_;
  double progress_ = 0.06;
  bool started_ = false;

  class LogoBlock* logo_;
  class ProgressTrack* bar_;
  class CrossFadeLabel* statusLine_;
  QLabel* name_;
  QLabel* titleLine_;
  QLabel* badgeIcon_;
  QLabel* badgeText_;
  QWidget* texts_;
};

// Adds the factory of "SplashBootScreen": a page that goes to "/" and counts
// as shown while its router is the provider's current one and the page is on
// top of it.
void registerSplashBootScreen(ScreenRegistry& registry, RouterProvider& provider,
                              SplashBootWork work = {});

}  // namespace hc
