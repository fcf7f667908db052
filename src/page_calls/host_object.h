#pragma once

#include <functional>
#include <memory>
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

// The host object of `api` that keeps `api` alive for as long as it lives: a window that owns its
// host object then owns the API object its page calls.
template <typename Api>
HostObject host_object_owning(std::shared_ptr<Api> api) {
    HostObject host = api->host_object();
    host.call = [api, call = std::move(host.call)](const std::string& operation, const json& args) {
        return call(operation, args);
    };
    return host;
}

}  // namespace rr
