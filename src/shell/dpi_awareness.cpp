#include "shell/dpi_awareness.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rr {

void fix_windows_dpi_awareness() {
#ifdef _WIN32
    // Looked up at run time: shcore and its entry point are missing on older systems.
    using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
    constexpr int kPerMonitorDpiAware = 2;
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        const auto set_awareness = reinterpret_cast<SetProcessDpiAwarenessFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
        if (set_awareness) {
            set_awareness(kPerMonitorDpiAware);
            return;
        }
    }
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
        const auto set_aware = reinterpret_cast<SetProcessDPIAwareFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
        if (set_aware) set_aware();
    }
#endif
}

}  // namespace rr
