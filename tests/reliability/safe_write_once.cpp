// Replaces a file's content once through the crash-safe write, for the trace of its system calls.
//
//   safe_write_once FILE CONTENT

#include <cstdio>

#include "storage/safe_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE CONTENT\n", argv[0]);
        return 2;
    }
    if (const rr::Status written = rr::write_whole_file_atomically(argv[1], argv[2]);
        !written.ok()) {
        std::fprintf(stderr, "%s\n", written.message().c_str());
        return 1;
    }
    return 0;
}
