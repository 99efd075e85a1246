#pragma once
// The turnkey onboarding wizard (route "/hospital/onboarding/wizard"): how
// ready the facility is to go live (a score gauge in green from 80, amber
// from 50, red below, with the open issues), the set-up pillars with their
// counts and one-tap presets, the specialty bundles and the training
// sandbox, all through OnboardingNotifier (watched, so it loads when the
// screen opens and goes with the screen).
//
// Each new error of the notifier shows in red and each new success in green
// (4 s), then both are dropped, so the same error twice shows twice. While an
// action runs every action button and chip is disabled; while the notifier
// loads the screen shows a progress ring.

#include <QColor>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class OnboardingNotifier;
struct OnboardingState;

// #16C60C from 80, #FFD740 from 50, else #FF5252.
QColor readinessScoreColour(qint64 score);

class OnboardingWizardScreen : public QWidget {
  Q_OBJECT
 public:
  // `onboarding`: the notifier to show (the application's, watched by the
  // screen, when null).
  explicit OnboardingWizardScreen(OnboardingNotifier* onboarding = nullptr,
                                  QWidget* parent = nullptr);

  // The pillar buttons, the bundle chips and the sandbox buttons.
  const std::vector<QPushButton*>& actionButtons() const { return actions_; }

 private:
  void render();
  void showMessages();
  void retranslate();

  OnboardingNotifier& onboarding_;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* page_;
  QVBoxLayout* column_;
  std::vector<QPushButton*> actions_;
};

}  // namespace hc
