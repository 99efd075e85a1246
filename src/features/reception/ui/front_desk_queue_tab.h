#pragma once
// The front desk's first tab, "In-Clinic Queue": the day's figures on a blue
// band, the doctor filter chips and one card per queue row (the rows with
// the doctor first, then the waiting ones). Pulling the list down (or F5)
// runs the desk's refresh. Every change goes through ReceptionNotifier; the
// tab keeps no data of its own.

#include "features/practice/data/queue_entry.h"
#include "features/reception/state/reception_state.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace hc {

class AvatarImage;
class LazyListView;
class PillLabel;
class PullToRefresh;
class RoundIconAction;
class TintedButton;
class ReceptionNotifier;

// One doctor filter chip: a round picture (or the medical-services icon) and
// its label; "All Doctors" has no picture. Clicks, Space and Enter toggle it.
class DoctorFilterChip : public QFrame {
  Q_OBJECT
 public:
  // `doctor`: the catalogue's map, none for "All Doctors".
  DoctorFilterChip(const QString& label, const std::optional<Json>& doctor,
                   QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QString text() const;
  AvatarImage* avatar() const { return avatar_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* label_;
  AvatarImage* avatar_ = nullptr;
  bool selected_ = false;
};

// The card of one queue row, bound again to whichever row it shows.
class QueueCard : public AppCard {
  Q_OBJECT
 public:
  explicit QueueCard(QWidget* parent = nullptr);

  // Shows `row` in Arabic or English.
  void bind(const QueueEntry& row, bool arabic);
  const QueueEntry& row() const { return row_; }

 Q_SIGNALS:
  void checkInRequested();
  void menuRequested();
  void callRequested();
  void chatRequested();

 private:
  QueueEntry row_;
  PillLabel* badge_;
  QLabel* name_;
  QLabel* doctor_;
  RoundIconAction* menu_;
  QWidget* allergy_;
  QLabel* allergyText_;
  QWidget* phoneBox_;
  QLabel* phone_;
  RoundIconAction* call_;
  RoundIconAction* chat_;
  TintedButton* checkIn_;
  PillLabel* pill_;
};

// Whether a phone is worth showing: not empty, not "N/A", not "MASKED".
bool isDialablePhone(const QString& phone);

class FrontDeskQueueTab : public QWidget {
  Q_OBJECT
 public:
  explicit FrontDeskQueueTab(ReceptionNotifier& notifier, QWidget* parent = nullptr);

  void render(const ReceptionState& state);

  PullToRefresh* pullToRefresh() const { return pull_; }
  std::vector<QueueCard*> cards() const;
  std::vector<DoctorFilterChip*> chips() const { return chips_; }

 private:
  void renderChips(const ReceptionState& state, const QString& code);
  void renderCards(const ReceptionState& state, const QString& code);
  QueueCard* makeCard();
  void chipClicked(std::size_t index);

  QPointer<ReceptionNotifier> notifier_;
  QLabel* totalValue_;
  QLabel* waitingValue_;
  QLabel* sessionValue_;
  QLabel* totalLabel_;
  QLabel* waitingLabel_;
  QLabel* sessionLabel_;
  QHBoxLayout* chipRow_;
  std::vector<DoctorFilterChip*> chips_;
  std::vector<Json> chipDoctors_;
  QString chipLanguage_;
  bool chipsBuilt_ = false;
  // The rows with the doctor, then the waiting ones: built as they scroll
  // into view, changed rows bound again in place.
  RowListModel<QueueEntry> rows_;
  LazyListView* cards_;
  QWidget* empty_;
  QLabel* emptyText_;
  QString listedLanguage_;
  QScrollArea* scroll_;
  PullToRefresh* pull_;
};

}  // namespace hc
