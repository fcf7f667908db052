#include "storage/operation_table.h"

namespace rr {

OperationTable::OperationTable(std::vector<Operation> operations)
    : operations_(std::move(operations)) {}

std::vector<std::string> OperationTable::names() const {
    std::vector<std::string> names;
    for (const auto& operation : operations_) names.push_back(operation.name);
    return names;
}

json OperationTable::call(const std::string& name, const json& args) const {
    for (const auto& operation : operations_) {
        if (operation.name != name) continue;
        if (!args.is_array()) throw CallError(name + ": arguments must be an array");
        const size_t count = args.size();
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
