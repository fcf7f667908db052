#include "shell/process_exit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "shell/error_output.h"

namespace rr {

namespace {

constexpr const char* kErrorCaption = "خطا";

}  // namespace

void fatal_error(const std::string& message) {
    fatal_error(message, show_error_message);
}

void fatal_error(const std::string& message, ErrorBox show) {
    // A windowed process may have no standard output; the write then fails quietly. The bytes
    // are the message's own on every platform: no CR is put before its line feeds on Windows.
    write_standard_output_unchanged();
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    show(message, kErrorCaption);
    std::exit(1);
}

void force_exit_process() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::_Exit(0);
    }).detach();
}

}  // namespace rr
