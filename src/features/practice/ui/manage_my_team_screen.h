#pragma once
// "Manage My Team" (route "/doctor/receptionists"): the doctor's receptionist
// accounts in two tabs, "Active Staff" and "Suspended", each a card with a
// switch that suspends or reactivates the account (a switch the server
// refuses moves back and its message shows in red); "Hire Staff" opens the
// hire sheet. Loads the roster after its first frame (the notifier's holder
// loads it once more when it creates the notifier).
//
// Accounts hired or created on this device and not yet in a roster from the
// server have their switch disabled with a "pending sync" hint.

#include "core/bilingual.h"
#include "features/practice/state/my_team_state.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class MyTeamNotifier;
template <typename T>
class RowListModel;

class ManageMyTeamScreen : public QWidget {
  Q_OBJECT
 public:
  // Without a notifier the screen watches myTeamProvider()'s.
  explicit ManageMyTeamScreen(MyTeamNotifier* notifier = nullptr, QWidget* parent = nullptr);

  static const Bilingual& emptyText();

  QTabWidget* tabs() const { return tabs_; }
  // Opens the hire sheet over the screen.
  void openHireSheet();

 private:
  void retranslate();
  void render(const MyTeamState& state);
  // A tab's page: the lazily built list of its members, or the empty text.
  struct TeamTab {
    RowListModel<TeamMember>* members;
    QStackedWidget* page;
  };
  TeamTab teamTab(const QString& name);
  void fillTab(const TeamTab& tab, std::vector<TeamMember> members);
  QWidget* memberCard(const TeamMember& member);

  QPointer<MyTeamNotifier> notifier_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QTabWidget* tabs_;
  TeamTab active_;
  TeamTab suspended_;
  QString cardLanguage_;  // the language the cards were built in
  QPushButton* hire_;
};

// The hire form of a new receptionist, the content of a bottom sheet. Its
// button does nothing while the trimmed username or the password is empty
// (the texts but the password go trimmed); otherwise it stays disabled
// until the hire's outcome: the
// sheet then closes with "🎉 Team member hired successfully!", or stays open
// with the server's message in red.
class HireStaffSheet : public QWidget {
  Q_OBJECT
 public:
  explicit HireStaffSheet(MyTeamNotifier& notifier, QWidget* parent = nullptr);

  static const Bilingual& hiredText();
  bool isSubmitting() const { return submitting_; }

 Q_SIGNALS:
  // The hire's outcome is in (before the sheet closes).
  void submissionFinished(bool kept);

 private:
  void retranslate();
  void submit();
  QCoro::Task<> hire(QString email, QString firstName, QString lastName, QString password,
                     QString username);

  QPointer<MyTeamNotifier> notifier_;
  bool submitting_ = false;
  QLabel* title_;
  QLineEdit* firstName_;
  QLineEdit* lastName_;
  QLineEdit* email_;
  QLineEdit* username_;
  QLineEdit* password_;
  QPushButton* create_;
};

}  // namespace hc
