#pragma once
// The stock-ticker band of the market insights: an endless row of
// medications with their prescription volume and change, moving sideways by
// itself one unit every 20 ms (no easing; the user cannot drag it).
//
// The row has 1000 places per entry; place i shows entry i modulo the
// entries. Only the places in view are painted: the row exists as a count and
// an offset. Every place has the width of the widest entry plus 30 free on
// either side. The timer starts after the first frame and stops when the
// strip goes; new entries keep the offset and the running timer.

#include "core/clock.h"
#include "core/json.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace hc {

class ClockTimer;

// The next offset of a tick: back to 50 from the largest offset minus 50 on,
// else one further.
double nextTickerOffset(double offset, double maxExtent);

class MarketTickerStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTickInterval{20};
  static constexpr int kPlacesPerEntry = 1000;

  explicit MarketTickerStrip(std::vector<Json> entries, Clock& clock = appClock(),
                             QWidget* parent = nullptr);
  ~MarketTickerStrip() override;

  void setEntries(std::vector<Json> entries);

  int placeCount() const;
  // The entry that place `place` shows.
  int entryOfPlace(int place) const;
  double offset() const { return offset_; }
  // The largest offset: the row's width less the strip's.
  double maxExtent() const;
  int placeWidth() const { return placeWidth_; }
  // The places painted at the current offset.
  std::pair<int, int> visiblePlaces() const;
  bool isRunning() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick();
  void measure();

  std::vector<Json> entries_;
  double offset_ = 0;
  int placeWidth_ = 120;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace hc
