#pragma once
// The laboratory's analyzers (route "/lis/analyzers", also the laboratory
// roles' "Analyzers" tab): the instruments linked to the server with their
// link status, the sheet that registers a new one, and the ASTM frame
// simulator that posts a raw ASTM E1394 test frame for an analyzer so the
// server parses and ingests it. The client parses no ASTM itself.
//
// Online only: the list is loaded after the first frame and on the bar's
// refresh, and holds its rows until the next load; nothing is cached or
// queued. A failed call shows the network's error text (the server's own
// refusal when it sent one) and keeps what was shown; the sheet and the
// simulator stay open for another try.

#include "core/bilingual.h"
#include "core/json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabApiRepository;
class LabAppBar;
class Router;
class SheetActionButton;

class AnalyzerScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow when the screen was pushed.
  explicit AnalyzerScreen(std::shared_ptr<LabApiRepository> repository, Router* router = nullptr,
                          QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const std::vector<Json>& analyzers() const { return analyzers_; }

  // Loads the list again. Never throws.
  QCoro::Task<> loadAnalyzers();
  // The connect form over this screen.
  void openConnectAnalyzerSheet();
  // The frame simulator for the analyzer `analyzerId`.
  void openAstmFrameSimulator(qint64 analyzerId);

  static const Bilingual& titleText();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void render();
  QWidget* buildAnalyzerCard(const Json& analyzer, QWidget* parent);
  void placeAddButton();

  std::shared_ptr<LabApiRepository> repository_;
  std::vector<Json> analyzers_;
  bool loading_ = true;

  LabAppBar* bar_;
  QStackedWidget* body_;
  QPushButton* connectEmpty_;
  QVBoxLayout* list_;
  QPushButton* add_;
};

// The detail line of an analyzer card: serial, model, address and port, "-"
// for each the server left out.
QString analyzerDetailLine(const Json& analyzer, bool arabic);
// The status badge: the status upper-cased ("OFFLINE" without one), green
// only for the exact status "online".
QString analyzerStatusText(const Json& analyzer);
bool analyzerIsOnline(const Json& analyzer);

// The five records of the simulator's sample frame, joined by CR LF.
QString sampleAstmFrame();

// The connect form: name, model, serial number, address and port, and the
// worklist-query switch. The name and the serial number are required; the
// port is sent as a whole number (5000 when it does not read as one).
class ConnectAnalyzerSheet : public QWidget {
  Q_OBJECT
 public:
  ConnectAnalyzerSheet(std::shared_ptr<LabApiRepository> repository, bool arabic,
                       QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  // Validates and posts. Never throws.
  QCoro::Task<> saveAnalyzer();

 Q_SIGNALS:
  // The server took the analyzer; the sheet closes next.
  void saved();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<LabApiRepository> repository_;
  bool arabic_;
  bool busy_ = false;
  QLineEdit* name_;
  QLineEdit* model_;
  QLineEdit* serial_;
  QLineEdit* ip_;
  QLineEdit* port_;
  QCheckBox* bidirectional_;
  SheetActionButton* save_;
};

// The frame simulator: the frame text (prefilled with the sample frame) and
// the button that posts it as typed, neither trimmed nor checked, its lines
// joined by CR LF as ASTM records are.
class AstmFrameSimulator : public QWidget {
  Q_OBJECT
 public:
  AstmFrameSimulator(std::shared_ptr<LabApiRepository> repository, qint64 analyzerId, bool arabic,
                     QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  // Posts the frame. Never throws.
  QCoro::Task<> sendAstmTestFrame();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<LabApiRepository> repository_;
  qint64 analyzerId_;
  bool arabic_;
  bool busy_ = false;
  QPlainTextEdit* frame_;
  QPushButton* cancel_;
  SheetActionButton* parse_;
};

}  // namespace hc
