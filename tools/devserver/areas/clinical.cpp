// The development server's endpoints and demo records of the clinical workspace (the
// clinical area).

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>
#include <QUrlQuery>

#include <vector>

namespace hc::devserver {

namespace {

// --- result reviews ("doctor/labs/review/", "doctor/rads/review/") ---------------

constexpr int kReviewPageSize = 8;

struct ReviewDemoRow {
  ServerJson row;
  qint64 orderedMs;
};

// The demo laboratory results and radiology orders, ordered over the last
// five weeks (newest first), so every time frame and the paging show something.
std::vector<ReviewDemoRow> reviewDemoRows(bool radiology) {
  struct Patient {
    const char* name;
    const char* phone;
  };
  static const Patient patients[] = {
      {"Amal Saleh Al-Hamdani", "+967777123456"},
      {"Omar Nasser", "+967733222111"},
      {"هدى علي", "+967711000222"},
      {"Salem Saeed Bawazir", ""},
      {"Fatima Abdullah", "+967770555666"},
      {"خالد منصور", "+967735444333"},
      {"Mona Al-Qadhi", "+967712888999"},
  };
  static const char* labTests[][3] = {
      // service, result, range
      {"Complete Blood Count (CBC)", "13.5 g/dL", "12 - 16"},
      {"Serum Potassium", "6.1 mmol/L", "3.5 - 5.1"},
      {"HbA1c", "7.9 %", "4 - 5.6"},
      {"TSH", "2.1 mIU/L", "0.4 - 4.0"},
      {"Fasting Glucose", "92 mg/dL", "70 - 110"},
      {"Creatinine", "1.9 mg/dL", "0.6 - 1.2"},
      {"Lipid Panel", "", ""},
  };
  static const char* scans[][2] = {
      {"Chest X-Ray PA", "xr"},       {"CT Brain without contrast", "ct"}, {"MRI Knee", "mr"},
      {"Abdominal Ultrasound", "us"}, {"Echocardiography", "echo"},        {"Mammography", "mg"},
  };
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  std::vector<ReviewDemoRow> rows;
  for (int i = 0; i < 20; ++i) {
    const Patient& patient = patients[i % 7];
    // Every fourth order is still pending; orders go back about 1.8 days each.
    const bool completed = i % 4 != 1;
    const qint64 ordered = now - qint64{i} * 155'000'000;
    const QString date = QDateTime::fromMSecsSinceEpoch(ordered, Qt::UTC).toString(Qt::ISODate);
    ServerJson row{{"id", (radiology ? 3100 : 1100) + i},
                   {"patient_name", patient.name},
                   {"status", completed ? "completed" : "pending"},
                   {"date_ordered", date.toStdString()},
                   {"patient_phone", patient.phone}};
    if (radiology) {
      const auto& scan = scans[i % 6];
      row["service_name"] = scan[0];
      row["modality"] = scan[1];
      if (completed && i % 2 == 0) {
        row["radiologist_notes"] = "No acute findings. Correlate clinically.";
      }
      if (completed && i % 4 != 2) {
        row["report_file"] =
            "https://reports.example.org/radiology/" + std::to_string(3100 + i) + ".pdf";
      }
    } else {
      const auto& test = labTests[i % 7];
      row["service_name"] = test[0];
      if (completed) {
        row["result_value"] = test[1];
        row["normal_range"] = test[2];
        if (i % 7 == 1 || i % 7 == 2 || i % 7 == 5) row["abnormal_flags"] = "High";
        if (i % 5 != 4) {
          row["report_file"] =
              "https://reports.example.org/lab/" + std::to_string(1100 + i) + ".pdf";
        }
      }
    }
    rows.push_back({std::move(row), ordered});
  }
  return rows;
}

test::Reply reviewPageReply(const test::ReceivedRequest& request, bool radiology) {
  const QString timeframe = request.queryItem(QStringLiteral("timeframe"));
  const QString status = request.queryItem(QStringLiteral("status"));
  const QString q = request.queryItem(QStringLiteral("q")).trimmed().toLower();
  const bool abnormalOnly = request.queryItem(QStringLiteral("abnormal")) == QLatin1String("true");
  const int page = std::max(1, request.queryItem(QStringLiteral("page")).toInt());
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const qint64 startOfToday = QDateTime(now.date(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  qint64 since = 0;
  if (timeframe == QLatin1String("today")) since = startOfToday;
  if (timeframe == QLatin1String("week")) since = now.toMSecsSinceEpoch() - 7 * 86'400'000LL;
  if (timeframe == QLatin1String("month") || timeframe.isEmpty()) {
    since = now.toMSecsSinceEpoch() - 30 * 86'400'000LL;
  }

  const std::vector<ReviewDemoRow> all = reviewDemoRows(radiology);
  ServerJson matching = ServerJson::array();
  int pending = 0, abnormal = 0, completedToday = 0;
  for (const ReviewDemoRow& r : all) {
    const bool completed = r.row["status"] == "completed";
    const bool flagged = r.row.contains("abnormal_flags");
    pending += completed ? 0 : 1;
    abnormal += flagged ? 1 : 0;
    completedToday += completed && r.orderedMs >= startOfToday ? 1 : 0;
    if (r.orderedMs < since) continue;
    if ((status == QLatin1String("completed") && !completed) ||
        (status == QLatin1String("pending") && completed)) {
      continue;
    }
    if (abnormalOnly && !flagged) continue;
    const QString name = QString::fromStdString(r.row["patient_name"].get<std::string>()).toLower();
    const QString service =
        QString::fromStdString(r.row["service_name"].get<std::string>()).toLower();
    if (!q.isEmpty() && !name.contains(q) && !service.contains(q)) continue;
    matching.push_back(r.row);
  }
  ServerJson rows = ServerJson::array();
  const std::size_t first = std::size_t(page - 1) * kReviewPageSize;
  for (std::size_t i = first; i < matching.size() && i < first + kReviewPageSize; ++i) {
    rows.push_back(matching[i]);
  }
  ServerJson kpis = radiology
                        ? ServerJson{{"pending", pending}, {"completed_today", completedToday}}
                        : ServerJson{{"pending", pending}, {"abnormal", abnormal}};
  return test::Reply::success({{"results", std::move(rows)},
                               {"kpis", std::move(kpis)},
                               {"has_more", first + kReviewPageSize < matching.size()}});
}

void addResultReviewDemo(DevServer& server) {
  server.serveSignedIn("GET", QStringLiteral("/api/doctor/labs/review/"),
                       [](const test::ReceivedRequest& request, const DevServer::RouteParams&,
                          const DemoUser&) { return reviewPageReply(request, false); });
  server.serveSignedIn("GET", QStringLiteral("/api/doctor/rads/review/"),
                       [](const test::ReceivedRequest& request, const DevServer::RouteParams&,
                          const DemoUser&) { return reviewPageReply(request, true); });
}

}  // namespace

void addClinicalDemo(DevServer& server) {
  addResultReviewDemo(server);
}

}  // namespace hc::devserver
