#pragma once
// The distributor board's second and third tabs: the facilities and the
// supply companies the distributor brought onto the platform, each with a
// switch that activates or suspends it.
//
//   OnboardedClinicsTab    "Onboarded Facility Network": one card per clinic
//                          (name, phone and type, its qualification progress
//                          towards 100 patients and 30 active POS days)
//   OnboardedSuppliersTab  "Onboarded Suppliers Registry": one card per
//                          supplier (name, contact person and phone)
//
// The header's button ("Onboard Clinic", "Onboard Supplier") opens the
// tab's onboarding sheet (onboarding_sheets.h).
//
// Both read the notifier's state themselves and show the lists in the
// server's order, or a grey centred text while a list is empty. Each row's
// switch waits for its own toggle (held_switches.h).

#include "features/partners/data/distributor_records.h"
#include "features/partners/ui/held_switches.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class DistributorNotifier;
class SeparatedListView;
struct DistributorState;

// A thin rounded bar filled to a fraction (0 to 1) in one colour.
class MilestoneBar : public QWidget {
  Q_OBJECT
 public:
  explicit MilestoneBar(QWidget* parent = nullptr);

  // `fraction` is clamped to 0 ... 1.
  void setFraction(double fraction);
  double fraction() const { return fraction_; }
  void setColour(const QColor& colour);
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_ = 0;
  QColor colour_;
};

// The qualification colours: green once the server says qualified, else blue.
QColor milestoneColour(bool qualified);

// What the two tabs share: the header with its title and onboarding button,
// the empty text or the list below it, and the switches' bookkeeping.
class OnboardedListTab : public QWidget {
  Q_OBJECT
 public:
  QLabel* title() const { return title_; }
  QPushButton* onboardButton() const { return onboard_; }
  QLabel* emptyText() const { return empty_; }
  SeparatedListView* list() const { return list_; }
  // The cards built so far, in the list's order.
  QList<QWidget*> cards() const;

 protected:
  using ToggleCall = HeldSwitches::ToggleCall;
  using ActiveOf = HeldSwitches::ActiveOf;

  OnboardedListTab(DistributorNotifier& notifier, const QString& name, ActiveOf activeOf,
                   QWidget* parent);

  // Shows `count` rows (the empty text when none); the first `unchanged`
  // keep their cards.
  void showRows(int count, int unchanged, std::function<QWidget*(int index)> builder);
  // The switch of the row `key` (HeldSwitches::make).
  QCheckBox* makeSwitch(const QString& key, bool active, const QString& accessibleName,
                        ToggleCall call, QWidget* parent);
  void setTexts(const QString& title, const QString& button, const QString& empty);

  QPointer<DistributorNotifier> notifier_;

 private:
  HeldSwitches* switches_;
  QLabel* title_;
  QPushButton* onboard_;
  QStackedWidget* body_;
  QLabel* empty_;
  SeparatedListView* list_;
};

class OnboardedClinicsTab : public OnboardedListTab {
  Q_OBJECT
 public:
  explicit OnboardedClinicsTab(DistributorNotifier& notifier, QWidget* parent = nullptr);

 private:
  void render(const DistributorState& state);
  void retranslate();
  QWidget* card(const OnboardedClinic& clinic);

  std::vector<OnboardedClinic> shown_;
  bool built_ = false;
};

class OnboardedSuppliersTab : public OnboardedListTab {
  Q_OBJECT
 public:
  explicit OnboardedSuppliersTab(DistributorNotifier& notifier, QWidget* parent = nullptr);

 private:
  void render(const DistributorState& state);
  void retranslate();
  QWidget* card(const OnboardedSupplier& supplier);

  std::vector<OnboardedSupplier> shown_;
  bool built_ = false;
};

// Makes every distributor board built afterwards show these two tabs over
// its notifier as its second and third tabs.
void registerOnboardedTabs();

}  // namespace hc
