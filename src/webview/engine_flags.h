#pragma once

#include <string>

namespace rr {

// The web engine's switches (QTWEBENGINE_CHROMIUM_FLAGS) given `flags`, those someone set in
// the environment (empty when none), with --process-per-site among them: one renderer process
// serves every page of the one loopback origin, which saves a renderer (some 30 MiB) for each
// window beyond the first. Switches already set stay as they are, in their order.
std::string engine_flags_with_process_per_site(const std::string& flags);

}  // namespace rr
