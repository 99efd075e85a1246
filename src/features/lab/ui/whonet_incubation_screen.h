#pragma once
// Microbiology surveillance (route "/lis/whonet-incubation"): the button
// that has the server export finalized susceptibility results as a WHONET
// dataset (the server builds and keeps the file; the screen reports how many
// records it holds), and the panel of agar plate incubation timers, three
// fixed cards.
//
// Online only. While an export runs its button is disabled; a failure shows
// "Error: " and the shared error text, and the button can be pressed again.

#include "core/bilingual.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace hc {

class LabAppBar;
class LisServicesRepository;
class Router;
class SheetActionButton;

// One plate incubation timer: what the panel shows of it.
struct IncubationTimerCard {
  QString title;
  QString media;
  QString location;
  QString progress;
  QColor accent;
  bool readDue = false;

  // The panel's three cards, in order.
  static const std::vector<IncubationTimerCard>& fixedCards();
  // The card's widget.
  QWidget* build(bool arabic, QWidget* parent) const;
};

class WhonetIncubationScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow when the screen was pushed.
  explicit WhonetIncubationScreen(std::shared_ptr<LisServicesRepository> repository,
                                  Router* router = nullptr, QWidget* parent = nullptr);

  bool isExporting() const { return exporting_; }
  // Never throws.
  QCoro::Task<> generateWhonetExport();

  static const Bilingual& titleText();

 private:
  // The page in the interface's language, built again on a switch.
  void buildPage();

  std::shared_ptr<LisServicesRepository> repository_;
  bool exporting_ = false;
  LabAppBar* bar_;
  QVBoxLayout* column_;
  QWidget* page_ = nullptr;
  QPointer<SheetActionButton> export_;
};

}  // namespace hc
