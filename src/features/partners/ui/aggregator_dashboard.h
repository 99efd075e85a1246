#pragma once
// The booking aggregator's dashboard in the partner portal: two tabs on a
// blue strip, "Command Center" (commission, successful bookings, referrals
// and conversion, then the recent direct reservations) and "Instant
// Booking" (a patient booked directly with a physician of the network).
//
// It renders the workspace's notifier and calls it. The booking form's texts
// live as long as the dashboard: a reload does not reset them.

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTimeEdit;
class QVBoxLayout;

namespace hc {

class PartnerPortalNotifier;
class PartnerStatCard;
class TintedButton;
struct PartnerPortalState;

// The booking form: physician reference, patient name, mobile, date
// (today as "yyyy-MM-dd" to start), time ("09:00" to start) and notes.
// CONFIRM ALLOCATION does nothing while the physician, the name or the
// mobile is empty; otherwise it books (texts as typed) and is disabled until
// the write has answered. Kept (posted or queued), every field but the date
// and the time is emptied; refused, everything stays as typed.
class DirectBookingForm : public QWidget {
  Q_OBJECT
 public:
  explicit DirectBookingForm(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

  void confirm();

 private:
  void retranslate();

  QPointer<PartnerPortalNotifier> notifier_;
  QLabel* heading_;
  QLineEdit* doctor_;
  QLineEdit* patientName_;
  QLineEdit* patientPhone_;
  QLineEdit* date_;
  QTimeEdit* time_;
  QPlainTextEdit* complaint_;
  TintedButton* confirm_;
};

class AggregatorDashboard : public QWidget {
  Q_OBJECT
 public:
  enum Tab { commandCenter = 0, instantBooking = 1 };

  explicit AggregatorDashboard(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

  QTabBar* tabs() const { return tabs_; }
  DirectBookingForm* bookingForm() const { return form_; }

 private:
  void render(const PartnerPortalState& state);
  void retranslate();

  QPointer<PartnerPortalNotifier> notifier_;
  QTabBar* tabs_;
  QStackedWidget* views_;
  PartnerStatCard* commission_;
  PartnerStatCard* successful_;
  PartnerStatCard* referrals_;
  PartnerStatCard* conversion_;
  QLabel* recentHeading_;
  QStackedWidget* recentBody_;
  QWidget* recentEmpty_;
  QVBoxLayout* recentList_;
  DirectBookingForm* form_;
};

// The aggregator's body of the portal.
QWidget* buildAggregatorDashboard(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

}  // namespace hc
