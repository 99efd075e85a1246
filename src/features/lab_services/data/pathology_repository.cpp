/*
 * Loads the pathology cases and signs one out through the shared API client. Each call awaits one
 * exchange and parses the reply into PathologyCase values. Nothing is caught here, so a failure
 * surfaces where the caller awaits the task.
 */
#include "features/lab_services/data/pathology_repository.h"

#include "core/network/api_client.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

PathologyRepository::PathologyRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<PathologyCase>> PathologyRepository::fetchPathologyCases() {
  const ApiReply reply = co_await client_->get(u"lis/pathology/cases/"_s);
  std::vector<PathologyCase> cases;
  for (const Json& item : labListItems(reply.body)) cases.push_back(PathologyCase::fromJson(item));
  co_return cases;
}

QCoro::Task<PathologyCase> PathologyRepository::signOutPathologyCase(qint64 caseId,
                                                                     QString finalDiagnosis) {
  const Json body{{"final_diagnosis", toStd(finalDiagnosis)}};
  const ApiReply reply = co_await client_->post(pathologySignOutPath(caseId), body);
  // The result is read from the reply, not assembled from the submitted text, so signedOutAt is
  // whatever the server stamped.
  co_return PathologyCase::fromJson(labReplyObject(reply.body));
}

}  // namespace hc
