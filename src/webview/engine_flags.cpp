#include "webview/engine_flags.h"

#include <sstream>

namespace rr {

namespace {

constexpr const char* kProcessPerSite = "--process-per-site";

}  // namespace

std::string engine_flags_with_process_per_site(const std::string& flags) {
    std::istringstream switches(flags);
    std::string word;
    while (switches >> word)
        if (word == kProcessPerSite) return flags;
    const bool ends_in_blank = flags.empty() || flags.back() == ' ' || flags.back() == '\t';
    return flags + (ends_in_blank ? "" : " ") + kProcessPerSite;
}

}  // namespace rr
