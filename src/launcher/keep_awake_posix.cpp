#include "launcher/keep_awake.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "base/mutex.h"

namespace rr {

namespace {

class ScreenSaverKeepAwake final : public KeepAwake {
  public:
    ~ScreenSaverKeepAwake() override {
        MutexLock lock(mutex_);
        if (display_) XCloseDisplay(display_);
    }

    void hold() override { suspend(True); }
    void release() override { suspend(False); }

  private:
    // The connection is opened at the first hold and kept: a suspension lasts only as long as
    // the connection that asked for it.
    void suspend(Bool suspended) EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        if (!display_ && !tried_) {
            tried_ = true;
            display_ = XOpenDisplay(nullptr);
            int event_base = 0;
            int error_base = 0;
            if (display_ && !XScreenSaverQueryExtension(display_, &event_base, &error_base)) {
                XCloseDisplay(display_);
                display_ = nullptr;
            }
        }
        if (!display_) return;
        XScreenSaverSuspend(display_, suspended);
        XFlush(display_);
    }

    Mutex mutex_;
    Display* display_ GUARDED_BY(mutex_) = nullptr;
    bool tried_ GUARDED_BY(mutex_) = false;
};

}  // namespace

std::unique_ptr<KeepAwake> make_system_keep_awake() {
    return std::make_unique<ScreenSaverKeepAwake>();
}

}  // namespace rr
