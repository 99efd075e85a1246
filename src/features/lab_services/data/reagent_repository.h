#pragma once
// The laboratory's reagent inventory and its open vials.
//
// A request holder of the laboratory administration, one instance from the
// service locator over the shared ApiClient: online only, nothing cached or
// queued; the screens that use it add their requests here.

#include <memory>

namespace hc {

class ApiClient;

class ReagentRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit ReagentRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
