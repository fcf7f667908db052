#include "page_server/system_random.h"

#include <windows.h>
// After windows.h, whose types bcrypt.h uses.
#include <bcrypt.h>

#include <limits>
#include <stdexcept>

namespace rr {

void fill_from_system_random(std::span<unsigned char> bytes) {
    if (bytes.size() > std::numeric_limits<ULONG>::max() ||
        !BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        throw std::runtime_error("the system's random source failed");
    }
}

}  // namespace rr
