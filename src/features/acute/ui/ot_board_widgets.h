#pragma once
// The pieces of the operating-theatre board (OtBoardScreen): a room's tile,
// an active surgery's card with its three milestone chips, and the
// confirmation asked before a case is closed.
//
// Room tile colours, by the room's state: sterile blue #0088FE, cleaning
// amber #FFD740, in use red #FF5252 (with a glow), free green #16C60C.
//
// Milestone chips: 1 "anesthesia_start" (always active), 2 "incision_time"
// (active once the anaesthesia start is recorded), 3 "closure_time" (active
// once the incision is recorded). A recorded chip is green with a check and
// its time; an active one sky blue #38BDF8 with a play icon (chip 3 red
// #FF5252 with a stop icon) and can be tapped; an inactive one is grey. A
// chip whose milestone is being written cannot be tapped.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/acute/data/theatre_board.h"

#include <QColor>
#include <QPushButton>
#include <QTimeZone>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace hc {

class CentredDialog;

// A theatre room's status through its label in the language of
// `languageCode`: "قيد الاستخدام" / "IN USE" for "in_use" ...
QString otRoomStatusLabel(const QString& status, QStringView languageCode);

// The instant `value` (ISO-8601 text) in `zone` as "HH:mm"; "--:--" when it
// is missing, empty or no valid instant.
QString formatMilestoneTime(const Json& value, const QTimeZone& zone = QTimeZone::systemTimeZone());

QColor otRoomColor(OtRoomState state);

class OtRoomTile : public QWidget {
  Q_OBJECT
 public:
  explicit OtRoomTile(OtRoom room, QWidget* parent = nullptr);

  const OtRoom& room() const { return room_; }
  QColor color() const { return otRoomColor(room_.state); }
  // The status word shown, upper-cased.
  // The room's status through its label, in the current language ("IN USE").
  QString statusText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OtRoom room_;
};

// The tiles, three to a row with gaps of 12, each 2.2 times as wide as high.
class OtRoomGrid : public QWidget {
  Q_OBJECT
 public:
  explicit OtRoomGrid(QWidget* parent = nullptr);

  void setRooms(const std::vector<OtRoom>& rooms);
  const std::vector<OtRoomTile*>& tiles() const { return tiles_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTiles();
  std::vector<OtRoomTile*> tiles_;
};

enum class OtChipLook { recorded, active, inactive };

class OtMilestoneChip : public QPushButton {
  Q_OBJECT
 public:
  // `number`: 1, 2 or 3.
  OtMilestoneChip(int number, const QString& label, QWidget* parent = nullptr);

  // Shows the milestone: its value, whether it is recorded and active, and
  // whether it is being written.
  void setMilestone(const Json& value, bool recorded, bool active, bool writing);

  int number() const { return number_; }
  OtChipLook look() const { return look_; }
  QColor color() const;
  QString timeText() const;
  QString iconName() const;

 private:
  void restyle();

  int number_;
  OtChipLook look_ = OtChipLook::inactive;
  QLabel* icon_;
  QLabel* label_;
  QLabel* time_;
};

class OtActiveCaseCard : public QWidget {
  Q_OBJECT
 public:
  // `writing(key)` says whether the case's milestone `key` is being written.
  OtActiveCaseCard(OtActiveCase surgery, bool arabic,
                   const std::function<bool(const QString&)>& writing, QWidget* parent = nullptr);

  const OtActiveCase& surgery() const { return surgery_; }
  // Chips 1 to 3.
  OtMilestoneChip* chip(int number) const { return chips_[static_cast<std::size_t>(number - 1)]; }
  QPushButton* reportButton() const { return report_; }
  // The name sent with the report route ("Surgery Case" when none).
  QString reportCaseName() const;

  static const Bilingual& reportText();  // "Op Report"

 Q_SIGNALS:
  void milestoneTapped(qint64 caseId, const QString& milestone);
  void reportRequested(qint64 surgeryCaseId, const QString& caseName);

 private:
  OtActiveCase surgery_;
  std::array<OtMilestoneChip*, 3> chips_{};
  QPushButton* report_;
};

// The red-bordered confirmation content shown before a closure is logged.
class CaseClosureConfirmation : public QWidget {
  Q_OBJECT
 public:
  static const Bilingual& titleText();
  static const Bilingual& bodyText();
  static const Bilingual& cancelText();
  static const Bilingual& confirmText();

  explicit CaseClosureConfirmation(bool arabic, QWidget* parent = nullptr);

  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* confirmButton() const { return confirm_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* cancel_;
  QPushButton* confirm_;
};

// Opens the confirmation over `context` and returns at once; `onConfirm`
// runs when the red button closes it (Cancel, Escape or a click outside
// close it without).
CentredDialog* confirmCaseClosureDialog(QWidget* context, bool arabic,
                                        std::function<void()> onConfirm);

}  // namespace hc
