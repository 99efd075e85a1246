#include "core/network/error_kinds.h"

#include "core/errors.h"

#include <nlohmann/json.hpp>

namespace hc {

bool isServerOrUnknownError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SocketError&) {
    return false;
  } catch (const TimeoutError&) {
    return false;
  } catch (const FormatError&) {
    return false;
  } catch (const nlohmann::json::exception&) {
    return false;
  } catch (...) {
    return true;
  }
}

}  // namespace hc
