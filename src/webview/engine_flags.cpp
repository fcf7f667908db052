#include "webview/engine_flags.h"

#include <sstream>

namespace rr {

namespace {

bool has_switch(const std::string& flags, const std::string& name) {
    std::istringstream switches(flags);
    std::string word;
    while (switches >> word)
        if (word == name) return true;
    return false;
}

void add_switch(std::string& flags, const std::string& name) {
    if (has_switch(flags, name)) return;
    const bool ends_in_blank = flags.empty() || flags.back() == ' ' || flags.back() == '\t';
    flags += (ends_in_blank ? "" : " ") + name;
}

}  // namespace

std::string engine_flags(const std::string& flags, bool sandbox_off) {
    std::string all = flags;
    add_switch(all, "--process-per-site");
    if (sandbox_off || has_switch(flags, "--no-sandbox")) add_switch(all, "--no-zygote");
    return all;
}

}  // namespace rr
