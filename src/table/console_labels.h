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

// The tables come from site/data/, which the pages read too (cmake/data_table.cmake); their
// lengths are the data's. Constant, so that other modules' static initialisers can rely on them.

// The labels, from console-labels.json.
inline constexpr auto kConsoleLabels = std::to_array<ConsoleLabel>({
#include "data/console_labels.inc"
});

// The red numbers of the wheel, from red-numbers.json.
inline constexpr auto kRedNumbers = std::to_array<int>({
#include "data/red_numbers.inc"
});

}  // namespace rr
