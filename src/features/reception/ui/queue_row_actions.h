#pragma once
// What a queue card's controls run: the three-dots menu, the check-in button
// and the call and chat buttons beside the patient's number. The actions of
// the desk's queue live here and nowhere else.
//
//   runQueueRowAction(this, QueueRowAction::checkIn, row, {.desk = notifier});
//
// - Call and chat open the dialler and the messaging chat (with the reminder
//   text) for the row's phone.
// - Check-In and the menu's status entries ("with_doctor", "completed",
//   "no_show", which sends "cancelled") go through the desk's
//   checkInPatient / updateAppointmentStatus: posted online, queued offline,
//   and a refusal's message is shown in red.
// - The menu (QueueRowMenu) holds 17 entries in four groups; choosing one
//   runs runQueueRowMenuEntry with its value.
// - "toggle_vip" and "fast_checkin_collect" are online only (never queued):
//   a reply whose "status" is "success" shows the green message and refreshes
//   the desk; any other reply shows the server's message in red, a failed
//   request the mapper's text. An entry is ignored while its own request for
//   that appointment runs.
// - "credentials" asks first (PatientCredentialsConfirmation); "Confirm"
//   resets the portal credentials without a new password and opens the
//   reply's "wa_url" through openExternalUrl (http(s), "tel:" and the chat
//   link only); the link is never logged with its query.
//
// A booking made on this device that the server has not taken yet
// (QueueEntry::isOffline) has no number on the server: the entries whose
// requests carry the appointment's number (and the Check-In button) are
// disabled or refused with a "pending sync" note. A patient registered here
// whose insert still waits in the outbox (the desk's queuedPatientIds) is
// unknown to the server: quick edit, insurance and credentials likewise.

#include "core/bilingual.h"
#include "features/practice/data/queue_entry.h"

#include <QMenu>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;

namespace hc {

class Clock;
class DoctorDashboardNotifier;
class ReceptionNotifier;
class ReceptionRepository;

enum class QueueRowAction { menu, checkIn, call, chat };

struct QueueRowActionDependencies {
  // The desk's notifier; receptionProvider()'s when none.
  ReceptionNotifier* desk = nullptr;
  // The service locator's when none.
  std::shared_ptr<ReceptionRepository> repository = nullptr;
  // Resets the portal credentials; doctorDashboardProvider()'s when none.
  DoctorDashboardNotifier* dashboard = nullptr;
  // Today for the follow-up sheet; appClock() when none.
  Clock* clock = nullptr;
  // Where the menu drops from; the context when none.
  QWidget* anchor = nullptr;
};

// The menu's values in menu order (17).
const QStringList& queueRowMenuValues();

// True when the entry `value` cannot be sent for `row` yet (see above).
bool queueRowEntryAwaitsSync(const QString& value, const QueueEntry& row,
                             const std::vector<QString>& queuedPatientIds);

// The row menu: each entry's data() is its value; three separators split the
// four groups. The first four entries are bold in their colours.
class QueueRowMenu : public QMenu {
  Q_OBJECT
 public:
  QueueRowMenu(const QueueEntry& row, const std::vector<QString>& queuedPatientIds, bool arabic,
               QWidget* parent = nullptr);

  // The entry of `value`, or nullptr.
  QAction* entry(const QString& value) const;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The question before a credential reset, shown in a centred dialog:
// "Cancel" (or a click outside) answers no, "Confirm" yes.
class PatientCredentialsConfirmation : public QWidget {
  Q_OBJECT
 public:
  explicit PatientCredentialsConfirmation(bool arabic, QWidget* parent = nullptr);

  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* confirmButton() const { return confirm_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* cancel_;
  QPushButton* confirm_;
};

// Runs a card's control on `row` (a copy is kept). `context` is the widget
// the sheets, dialogs and messages belong to.
void runQueueRowAction(QWidget* context, QueueRowAction action, const QueueEntry& row,
                       QueueRowActionDependencies deps = {});

// Runs the menu entry `value` on `row`; an unknown value does nothing.
void runQueueRowMenuEntry(QWidget* context, const QString& value, const QueueEntry& row,
                          QueueRowActionDependencies deps = {});

}  // namespace hc
