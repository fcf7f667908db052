/*
 * Finds an operation by name and checks the shape of a call before running it, so a run function
 * can rely on its argument count but must check types itself. The host object goes through the
 * same check.
 */
#include "page_calls/operation_table.h"

namespace rr {

OperationTable::OperationTable(std::vector<Operation> operations)
    : operations_(std::move(operations)) {}

HostObject OperationTable::host_object() const {
    HostObject host;
    for (const auto& operation : operations_) host.operations.push_back(operation.name);
    host.call = [this](const std::string& name, const json& args) { return call(name, args); };
    return host;
}

json OperationTable::call(const std::string& name, const json& args) const {
    for (const auto& operation : operations_) {
        if (operation.name != name) continue;
        if (!args.is_array()) throw CallError(name + ": arguments must be an array");
        const size_t count = args.size();
        // With 1 required and 2 optional, 1 to 3 arguments pass; a fourth gives "takes 1 to 3
        // arguments, 4 given".
        if (count < operation.required || count > operation.required + operation.optional) {
            const size_t most = operation.required + operation.optional;
            std::string expected = std::to_string(operation.required);
            if (most != operation.required) expected += " to " + std::to_string(most);
            throw CallError(name + "() takes " + expected + " argument" + (most == 1 ? "" : "s") +
                            ", " + std::to_string(count) + " given");
        }
        return operation.run(args);
    }
    throw CallError("unknown operation: " + name);
}

}  // namespace rr
