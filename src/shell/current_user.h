#pragma once

#include <string>

namespace rr {

// The account the program runs under, as text that tells the accounts of one computer apart:
// the user's security identifier on Windows ("S-1-5-21-..."), the user id on POSIX. Empty when
// the system cannot tell.
std::string current_user();

}  // namespace rr
