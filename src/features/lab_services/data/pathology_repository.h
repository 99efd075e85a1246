#pragma once
// The anatomic pathology cases and their sign-out.
//
// A request holder of the laboratory administration, one instance from the
// service locator over the shared ApiClient: online only, nothing cached or
// queued. Every failure of the exchange, and a reply of another shape
// (labListItems, PathologyCase::fromJson), is thrown to the caller.

#include "features/lab_services/data/pathology_case.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

class PathologyRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit PathologyRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/pathology/cases/": the cases in the server's order.
  QCoro::Task<std::vector<PathologyCase>> fetchPathologyCases();
  // POST pathologySignOutPath(id) {"final_diagnosis": finalDiagnosis}; the
  // case as the server now has it.
  QCoro::Task<PathologyCase> signOutPathologyCase(qint64 caseId, QString finalDiagnosis);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
