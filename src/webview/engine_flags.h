#pragma once

#include <string>

namespace rr {

// The web engine's switches (QTWEBENGINE_CHROMIUM_FLAGS) given `flags`, those someone set in
// the environment (empty when none), with the program's own among them:
// - --process-per-site: one renderer process serves every page of the one loopback origin,
//   which saves a renderer (some 30 MiB) for each window beyond the first;
// - --no-zygote where the engine runs without its sandbox (`sandbox_off`, or --no-sandbox among
//   `flags`): the two zygote processes of Linux exist to start sandboxed renderers; without the
//   sandbox the renderer starts by itself and the zygotes' memory (some 9 MiB) is saved. Windows
//   has no zygote.
// Switches already set stay as they are, in their order.
std::string engine_flags(const std::string& flags, bool sandbox_off);

}  // namespace rr
