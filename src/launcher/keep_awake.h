#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// What keeps the PC and its screens awake while a page window is open (keep_awake_posix.cpp,
// keep_awake_windows.cpp; CMake compiles one).
namespace rr {

// While held, the PC does not sleep and its screens stay on: no screen saver, no screens turned
// off for want of input. Once released, the power plan rules again.
class KeepAwake {
  public:
    virtual ~KeepAwake() = default;
    virtual void hold() = 0;
    virtual void release() = 0;
};

// The system's. On Windows the calling thread's execution state, which the system keeps per
// thread: hold and release are called on one thread (the program's GUI thread, where page
// windows open and close). On X11 the screen saver of the display in DISPLAY is suspended
// through a connection of its own (the X server ends the suspension when the connection ends);
// without an X display (Qt's offscreen platform) it does nothing.
std::unique_ptr<KeepAwake> make_system_keep_awake();

#ifdef _WIN32
// Sets the thread's execution state and answers the one before: SetThreadExecutionState, or a
// stand-in that records the calls.
using SetExecutionState = std::function<std::uint32_t(std::uint32_t)>;

std::unique_ptr<KeepAwake> make_execution_state_keep_awake(SetExecutionState set_state);
#endif

}  // namespace rr
