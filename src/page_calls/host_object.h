#pragma once

#include <functional>
#include <string>
#include <vector>

#include "text/json_text.h"

namespace rr {

// What a window offers its page through the bridge: the names of the operations page script may
// call, and the function that runs one of them with its JSON argument array. A call that throws
// rejects the page's Promise with the exception's text.
struct HostObject {
    std::vector<std::string> operations;
    std::function<json(const std::string& operation, const json& args)> call;
};

}  // namespace rr
