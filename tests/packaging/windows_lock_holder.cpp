// Holds a file open as the running program holds its lock file (Qt's QLockFile on Windows: read
// and write access, shared for reading only), for check_windows_installer.sh. Makes the file
// READY once it holds the lock, and lets go and ends once READY is removed.
// Usage: windows_lock_holder LOCK READY
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const HANDLE lock = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the lock file: error %lu\n", GetLastError());
        return 1;
    }
    const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot make the ready file: error %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(ready);
    while (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) Sleep(50);
    CloseHandle(lock);
    return 0;
}
