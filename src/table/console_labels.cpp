#include "table/console_labels.h"

namespace rr {

// The rows come from the JSON tables in site/data/, which the pages read too; a table whose
// length differs from the declared one does not compile.
namespace {
constexpr ConsoleLabel kConsoleLabels[] = {
#include "data/console_labels.inc"
};
constexpr int kRedNumbers[] = {
#include "data/red_numbers.inc"
};
}  // namespace

constexpr std::array<ConsoleLabel, 24> CONSOLE_LABELS = std::to_array(kConsoleLabels);
constexpr std::array<int, 18> RED_NUMBERS = std::to_array(kRedNumbers);

}  // namespace rr
