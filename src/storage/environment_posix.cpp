#include "storage/environment.h"

#include <cstdlib>

namespace rr {

std::optional<std::filesystem::path> path_from_environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace rr
