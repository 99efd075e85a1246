#pragma once
// The referrals inbox of the doctor's dashboard: the incoming and the
// outgoing referrals of DoctorDashboardState in two tabs.
//
// Each row shows the patient and "From: Dr. <referring doctor>" (incoming) or
// "To: Dr. <target doctor>" (outgoing), tinted red with a red arrow when its
// urgency is exactly "urgent", light blue with a primary arrow otherwise. An
// incoming row whose status is not exactly "completed" has "Reply", which
// opens the counter-report dialog. An empty tab says "No referrals found.".
// The card follows the notifier's state; it loads nothing itself (the
// dashboard calls loadReferrals()).

#include "core/bilingual.h"
#include "features/practice/data/referral_row.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>

#include <vector>

class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace hc {

template <typename T>
class RowListModel;

class DoctorDashboardNotifier;
struct DoctorDashboardState;

class ReferralsCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kListHeight = 260;

  explicit ReferralsCard(DoctorDashboardNotifier& notifier, QWidget* parent = nullptr);

  static const Bilingual& incomingText();
  static const Bilingual& outgoingText();
  static const Bilingual& emptyText();
  static const Bilingual& replyText();
  // "From: Dr. " / "To: Dr. " in the language of `languageCode`, followed by
  // the doctor's name (isolated).
  static QString fromLine(const ReferralRow& row, QStringView languageCode);
  static QString toLine(const ReferralRow& row, QStringView languageCode);

  QTabWidget* tabs() const { return tabs_; }

 private:
  enum class Direction { incoming, outgoing };

  void render(const DoctorDashboardState& state);
  // A tab: the lazily built list of its referrals, or the empty text.
  struct ReferralTab {
    RowListModel<ReferralRow>* rows;
    QStackedWidget* page;
  };
  ReferralTab referralTab(const QString& name, Direction direction);
  void fillList(const ReferralTab& tab, const std::vector<ReferralRow>& rows);
  QWidget* rowWidget(const ReferralRow& row, Direction direction);
  void retranslate();

  QPointer<DoctorDashboardNotifier> notifier_;
  QTabWidget* tabs_;
  ReferralTab incoming_;
  ReferralTab outgoing_;
  QString rowLanguage_;  // the language the rows were built in
  // Counts the renders that changed a list: a row is built for one of them.
  std::size_t rowEpoch_ = 0;
};

}  // namespace hc
