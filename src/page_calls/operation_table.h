#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "page_calls/host_object.h"
#include "text/json_text.h"

namespace rr {

// A failed call by name: unknown operation or wrong number of arguments. Its text is what a
// page sees as the rejected bridge call's message.
class CallError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One operation a page may call: `required` arguments, then up to `optional` more that take
// their defaults when left out. `run` receives the argument array as given.
struct Operation {
    std::string name;
    size_t required = 0;
    size_t optional = 0;
    std::function<json(const json& args)> run;
};

// The table of operations of an API object: exactly what a page may call.
class OperationTable {
  public:
    explicit OperationTable(std::vector<Operation> operations);

    // The table offered to a page: its names, in table order, and call. The table must outlive
    // the host object.
    HostObject host_object() const;

    // Calls `name` with `args` (a JSON array). Throws CallError for an unknown name, arguments
    // that are not an array, or too few or too many of them.
    json call(const std::string& name, const json& args) const;

  private:
    std::vector<Operation> operations_;
};

}  // namespace rr
