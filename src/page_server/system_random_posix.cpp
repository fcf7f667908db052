#include "page_server/system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace rr {

void fill_from_system_random(std::span<unsigned char> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error("the system's random source failed");
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace rr
