#include "page_server/request_key.h"

#include <array>

#include "page_server/system_random.h"

namespace rr {

std::string make_request_key() {
    std::array<unsigned char, 16> bits{};
    fill_from_system_random(bits);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bits) {
        key += kDigits[byte >> 4];
        key += kDigits[byte & 0xf];
    }
    return key;
}

bool is_request_key(std::string_view given, std::string_view key) {
    // The length of a key is no secret: every key has 32 digits.
    if (given.size() != key.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    }
    return difference == 0;
}

}  // namespace rr
