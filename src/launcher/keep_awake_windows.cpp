/*
 * Keeps the PC and its screens awake through an execution-state function passed in from outside,
 * so the same class works over SetThreadExecutionState or a function that records its calls.
 */
#include "launcher/keep_awake.h"

#include <windows.h>

namespace rr {

namespace {

class ExecutionStateKeepAwake final : public KeepAwake {
  public:
    explicit ExecutionStateKeepAwake(SetExecutionState set_state)
        : set_state_(std::move(set_state)) {}

    // The system and the screens stay on until the state is set again.
    void hold() override { set_state_(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED); }

    // ES_CONTINUOUS alone replaces the standing request with an empty one, so the idle timers
    // count again.
    void release() override { set_state_(ES_CONTINUOUS); }

  private:
    SetExecutionState set_state_;
};

}  // namespace

std::unique_ptr<KeepAwake> make_execution_state_keep_awake(SetExecutionState set_state) {
    return std::make_unique<ExecutionStateKeepAwake>(std::move(set_state));
}

std::unique_ptr<KeepAwake> make_system_keep_awake() {
    return make_execution_state_keep_awake([](std::uint32_t state) -> std::uint32_t {
        return SetThreadExecutionState(static_cast<EXECUTION_STATE>(state));
    });
}

}  // namespace rr
