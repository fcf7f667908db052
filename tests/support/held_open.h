#pragma once

#ifdef _WIN32
#include <windows.h>

#include <filesystem>

// While alive, the file is held open for reading the way another program (a scanner, an
// editor, an older reader of ours) may hold it: with the given sharing only. Without
// FILE_SHARE_DELETE, Windows refuses to rename another file over it, or to rename it.
class HeldOpen {
  public:
    HeldOpen(const std::filesystem::path& file, DWORD share)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

    void release() {
        if (held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};
#endif
