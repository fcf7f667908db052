#pragma once

#include <string>

namespace rr {

// Shows a message under a caption in a box someone answers.
using ErrorBox = void (*)(const std::string& message, const std::string& caption);

// Writes the message and a line feed to standard output, shows it in an error box (caption
// "خطا"), and ends the process normally with status 1.
[[noreturn]] void fatal_error(const std::string& message);

// fatal_error with the box shown by `show` instead of the platform's: a test gives one that
// shows nothing, since a box would wait for a click.
[[noreturn]] void fatal_error(const std::string& message, ErrorBox show);

// Returns at once; 0.3 s later the process ends immediately with status 0, running no clean-up.
void force_exit_process();

}  // namespace rr
