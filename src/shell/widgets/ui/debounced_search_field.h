#pragma once
// The search box of list screens: it reports the typed text once typing has
// paused.
//
//   auto* search = new DebouncedSearchField(hint, theme.colors.primary, this);
//   connect(search, &DebouncedSearchField::searchChanged, this,
//           [this](const QString& text) { notifier_->setQuery(text); });
//
// Every change of the text (typing, pasting, the clear button) restarts a
// 350 ms timer; when it runs out, searchChanged fires with the text trimmed.
// The clear button (a cross at the end) shows while there is text. The timer
// runs on a Clock (appClock() unless given), so tests drive it with FakeClock.

#include "core/clock.h"

#include <QColor>
#include <QWidget>

#include <chrono>
#include <optional>

class QAction;
class QLineEdit;

namespace hc {

class DebouncedSearchField : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDebounce{350};

  // `iconColor`: the search icon's colour (the theme's primary when absent);
  // `interval`: the pause in typing that fires searchChanged.
  explicit DebouncedSearchField(const QString& hint = {}, std::optional<QColor> iconColor = {},
                                QWidget* parent = nullptr, Clock& clock = appClock(),
                                std::chrono::milliseconds interval = kDebounce);

  QString text() const;
  void setText(const QString& text);
  void setHint(const QString& hint);
  QLineEdit* lineEdit() const { return edit_; }
  bool isClearButtonVisible() const;

 Q_SIGNALS:
  // Fires once per pause in typing, the interval (350 ms unless the
  // constructor says otherwise) after the last change, with the text trimmed.
  void searchChanged(const QString& text);

 private:
  void onTextChanged(const QString& text);

  QLineEdit* edit_;
  QAction* clear_;
  ClockTimer timer_;
};

}  // namespace hc
