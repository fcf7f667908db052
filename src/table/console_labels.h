#pragma once

#include <array>
#include <string_view>

namespace rr {

// One label of the operator console: the reply member that carries it, the dictionary key that
// may translate it, and its built-in English text.
struct ConsoleLabel {
    std::string_view member;
    std::string_view dictionary_key;
    std::string_view english;
};

extern const std::array<ConsoleLabel, 24> CONSOLE_LABELS;

// The red numbers of the wheel.
inline constexpr std::array<int, 18> RED_NUMBERS = {1,  3,  5,  7,  9,  12, 14, 16, 18,
                                                    19, 21, 23, 25, 27, 30, 32, 34, 36};

}  // namespace rr
