#pragma once
// The laboratory's microbiology cultures (route "/lis/microbiology"): for
// each culture the organism identified, the specimen's source and barcode,
// and its susceptibility (AST) matrix, one row per antibiotic with the MIC
// and the server's S/I/R reading in a SirBadge.
//
// Read-only and online only. The cultures load after the first frame and on
// the bar's refresh, each load from the spinner; a failed load shows
// "Error: " and its description until a refresh succeeds.

#include "core/bilingual.h"
#include "features/lab/data/microbiology_repository.h"
#include "shell/widgets/ui/pill_label.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabAppBar;
class Router;

// The S/I/R tag of one AST result: "RESISTANT (R)" red, "INTERMEDIATE (I)"
// orange, "SENSITIVE (S)" green; an interpretation the client does not know
// shows as sent on a neutral grey tag, a missing one as "--".
class SirBadge : public PillLabel {
  Q_OBJECT
 public:
  explicit SirBadge(const std::optional<QString>& interpretation, QWidget* parent = nullptr);

  QColor colour() const { return colour_; }
  static QString textFor(const std::optional<QString>& interpretation);
  static QColor colourFor(const std::optional<QString>& interpretation);

 private:
  QColor colour_;
};

class MicrobiologyScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow when the screen was pushed.
  explicit MicrobiologyScreen(std::shared_ptr<MicrobiologyRepository> repository,
                              Router* router = nullptr, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const std::vector<MicrobiologyCulture>& cultures() const { return cultures_; }

  // Never throws.
  QCoro::Task<> loadCultures();

  static const Bilingual& titleText();

 private:
  void retranslate();
  void render();
  QWidget* buildCultureCard(const MicrobiologyCulture& culture, QWidget* parent);

  std::shared_ptr<MicrobiologyRepository> repository_;
  std::vector<MicrobiologyCulture> cultures_;
  bool loading_ = true;
  std::optional<QString> error_;

  LabAppBar* bar_;
  QStackedWidget* body_;
  QLabel* message_;
  QVBoxLayout* list_;
};

}  // namespace hc
