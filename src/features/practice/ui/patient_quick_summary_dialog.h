#pragma once
// A patient's clinical summary in a sheet: name and short id, age and
// gender, number of visits, chronic conditions and allergies, last and next
// visit, and a Close button.
//
// When it opens it shows at once what this device knows (the patient's entry
// in the cached "patients" list of "emr_offline_cache"), then asks the server
// (GET "patients/<id>/summary-ajax/", 2 s to send and to receive) and shows
// its summary instead. Without either it shows "Operating in offline mode.".
// The local summary shows "--" for what the cache does not hold (visits,
// last and next visit, a gender other than "M" or "F"); so does a server
// summary without its name, short id, age, gender or visits.
//
//   presentFeatureSheet(this, u"PatientQuickSummaryDialog"_s,
//                       {{{u"patientId"_s, id}, {u"patientName"_s, name}}});

#include "core/bilingual.h"
#include "core/json.h"
#include "core/storage/json_box.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class ApiClient;

class PatientQuickSummaryDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    // The shared client; the service locator's when empty.
    std::function<std::shared_ptr<ApiClient>()> client = {};
    // "emr_offline_cache"; the core box when empty.
    std::function<JsonBox()> cache = {};
  };

  // Starts loadClinicalSummary at once.
  PatientQuickSummaryDialog(QString patientId, QString patientName, Dependencies deps,
                            QWidget* parent = nullptr);
  // Over the service locator's client and the core cache box.
  PatientQuickSummaryDialog(QString patientId, QString patientName);

  bool isLoading() const { return loading_; }
  // The summary on screen, or none.
  const std::optional<Json>& summary() const { return summary_; }

  // The summary built from a cached patient entry.
  static Json localSummary(const Json& row, const QString& patientId, const QString& patientName);

  static const Bilingual& offlineText();

 Q_SIGNALS:
  // The server's answer (or its failure) has been handled.
  void loadFinished();

 private:
  QCoro::Task<> loadClinicalSummary();
  void retranslate();
  void render();

  QString patientId_;
  QString patientName_;
  Dependencies deps_;
  bool loading_ = true;
  std::optional<Json> summary_;
  const Bilingual* error_ = nullptr;
  QStackedWidget* pages_;
  QLabel* fetching_;
  QLabel* errorLabel_;
  QWidget* summaryPage_;
  QVBoxLayout* summaryColumn_;
  QPushButton* close_;
};

}  // namespace hc
