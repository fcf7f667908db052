#pragma once

#include <string>
#include <string_view>

namespace rr {

// The page server answers only requests that carry its key, which only the program's own engine
// knows: other programs and other accounts on the machine, which can reach its loopback port,
// get nothing. The engine sends it in this header.
inline constexpr char kRequestKeyHeader[] = "X-RR-Key";

// A new key: 128 bits from the system's random source, as 32 lowercase hexadecimal digits.
std::string make_request_key();

// Whether `given` is `key`, compared in a time that does not depend on where they differ.
bool is_request_key(std::string_view given, std::string_view key);

}  // namespace rr
