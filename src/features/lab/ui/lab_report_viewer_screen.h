#pragma once
// One laboratory report document shown inside the application (route
// "/lab/viewer", without the shell's bars; its extra value is the report's
// address, the empty text when there is none). The doctor's result review,
// the consultation's laboratory orders, the patient dossier and the
// patient's dashboard push it.
//
// The screen starts loading at once and shows a purple spinner over the
// report view until the first page finished loading; the spinner then stays
// gone for later pages. Only an http(s) address with a host is loaded: any
// other (the empty one included) shows the failure text instead of being
// handed to the view.

#include "core/bilingual.h"

#include <QWidget>

class QLabel;

namespace hc {

class LabAppBar;
class ProgressSpinner;
class ReportView;
class Router;

class LabReportViewerScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow.
  explicit LabReportViewerScreen(QString address, Router* router = nullptr,
                                 QWidget* parent = nullptr);

  const QString& address() const { return address_; }
  bool isLoading() const { return loading_; }
  // Null when the address was refused.
  ReportView* view() const { return view_; }

  static const Bilingual& titleText();
  static const Bilingual& refusedText();
  // Whether `address` is one the viewer loads: http or https with a host.
  static bool isLoadableAddress(const QString& address);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeSpinner();

  QString address_;
  bool loading_ = true;
  LabAppBar* bar_;
  ReportView* view_ = nullptr;
  QLabel* refused_ = nullptr;
  ProgressSpinner* spinner_;
};

}  // namespace hc
