#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rr {

using Sha256Digest = std::array<unsigned char, 32>;

// The SHA-256 of `bytes`, from the platform's crypto library: OpenSSL's libcrypto on POSIX
// (sha256_posix.cpp), CNG's BCrypt on Windows (sha256_windows.cpp). Throws std::runtime_error
// when the library fails.
Sha256Digest sha256(std::string_view bytes);

// The same as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace rr
