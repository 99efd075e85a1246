#pragma once
// The small bordered label of a result's flag on the requisition dossier.
//
// The flag is compared in upper case, first match wins: "HH" or
// "CRITICAL_HIGH" "🚨 PANIC HIGH" and "LL" or "CRITICAL_LOW" "🚨 PANIC LOW"
// (red), "H" "HIGH ▲" (orange), "L" "LOW ▼" (sky blue on blue), "D"
// "⚡ DELTA FAIL" (violet on purple), any other flag "NORMAL" (green). A
// result without a flag gets a neutral grey "--": no verdict was given, so
// none is shown. In Arabic the labels are the same verdicts in Arabic; the
// border is the text colour at 50 %.

#include "shell/widgets/ui/pill_label.h"

#include <QColor>
#include <QString>

#include <optional>

namespace hc {

struct FlagBadgeLook {
  QString label;
  QColor text;
  QColor background;

  bool operator==(const FlagBadgeLook&) const = default;
};

// The look of `flag`, labelled in Arabic when `arabic`.
FlagBadgeLook flagBadgeLook(const std::optional<QString>& flag, bool arabic = false);

class ResultFlagBadge : public PillLabel {
  Q_OBJECT
 public:
  explicit ResultFlagBadge(const std::optional<QString>& flag, QWidget* parent = nullptr);

  // Shows `flag` instead (a result card bound to another result).
  void setFlag(const std::optional<QString>& flag);

  const FlagBadgeLook& look() const { return look_; }

 private:
  FlagBadgeLook look_;
};

}  // namespace hc
