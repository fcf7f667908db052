// A windowed Windows program built like the real one (GUI subsystem, the same resources) that
// fails at start the way the program does when a page is missing, for check_windows_program.sh.
#include "shell/process_exit.h"

int main() {
    rr::fatal_error(
        "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627 "
        "\u067e\u06cc\u062f\u0627 \u0646\u0634\u062f\u0646\u062f:\nuser.html");
}
