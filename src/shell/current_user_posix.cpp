#include "shell/current_user.h"

#include <unistd.h>

namespace rr {

std::string current_user() {
    return std::to_string(getuid());
}

}  // namespace rr
