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

// The table is site/data/console-labels.json, which the pages read too.
extern const std::array<ConsoleLabel, 24> CONSOLE_LABELS;

// The red numbers of the wheel.
extern const std::array<int, 18> RED_NUMBERS;

}  // namespace rr
