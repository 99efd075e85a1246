#pragma once
// One insurance policy as a card, from a map the caller already holds:
// a shield and "Insurance Coverage" with an ACTIVE or EXPIRED chip, then
// the provider and policy number, then the coverage (in green) and the
// expiry date. The card's colours follow the status (blue when active, red
// when expired).
//
//   auto* card = new InsuranceCard(Json{{"company_name", "Al-Amal"},
//                                       {"policy_number", "POL-1"},
//                                       {"coverage_percentage", 80},
//                                       {"expiry_date", "2027-01-31"}});
//
// Missing values show "Unknown Provider", "N/A", "0" (as "0%") and "N/A".
// The policy is active when "expiry_date" reads as an ISO-8601 date or date
// and time not before the start of today (local time); without a readable
// expiry date it counts as expired. Texts follow the interface language.

#include "core/clock.h"
#include "core/json.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

class QLabel;

namespace hc {

class InsuranceCard : public QWidget {
  Q_OBJECT
 public:
  // `clock` tells today (appClock() unless given); it is read once.
  explicit InsuranceCard(const Json& policy, QWidget* parent = nullptr, Clock& clock = appClock());

  bool isActive() const { return active_; }

  // The expiry test: `expiry` (a JSON value, usually the policy's
  // "expiry_date") is a text that reads as an ISO-8601 date or date and time
  // not before the start of `now`'s day.
  static bool isPolicyActive(const Json& expiry, const QDateTime& now);

  // The status colours.
  static QColor activeColor() { return QColor(0x00, 0x88, 0xFE); }
  static QColor expiredChipColor() { return QColor(0xE5, 0x39, 0x35); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void retranslate();

  bool active_ = false;
  QLabel* title_;
  QLabel* status_;
  QLabel* providerCaption_;
  QLabel* policyCaption_;
  QLabel* coverageCaption_;
  QLabel* validCaption_;
};

}  // namespace hc
