#pragma once
// The demo clinic's visits and referrals, shared by the doctor's endpoints
// (areas/practice.cpp) and the front desk's (areas/reception.cpp): the desk's
// live queue is the day the doctors see, and a check-in, status change or
// booking made at one shows at the other.

#include "dev_server.h"

#include <QDate>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace hc::devserver {

struct DemoVisit {
  long long id;
  int dayOffset;  // from today
  int queueNumber;
  std::string timeSlot;  // "HH:mm"
  std::string status;
  ServerJson patient;
  ServerJson vitals;  // the "vitals_..." keys of a checked-in visit
  bool paid;
  long long doctorId = 0;  // 0: the demo doctor
  std::string offlineId{};  // of a visit booked by a client
  std::string chiefComplaint{};
};

struct DemoReferral {
  long long id;
  bool incoming;
  ServerJson row;
};

struct PracticeRecords {
  std::vector<DemoVisit> visits;
  std::vector<DemoReferral> referrals;
};

// The records of `server`, made on first use and kept while it lives.
std::shared_ptr<PracticeRecords> practiceRecords(DevServer& server);

// A visit as the day reply and the live queue list it.
ServerJson visitRow(const DemoVisit& v, const QDate& day, const QString& doctorName);

}  // namespace hc::devserver
