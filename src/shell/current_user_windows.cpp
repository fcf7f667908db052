#include "shell/current_user.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <sddl.h>

#include <vector>

#include "storage/utf8_path.h"

namespace rr {

namespace {

// Closes a handle when it goes.
struct TokenHandle {
    HANDLE handle = nullptr;
    ~TokenHandle() {
        if (handle) CloseHandle(handle);
    }
};

}  // namespace

std::string current_user() {
    TokenHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.handle)) return {};
    DWORD size = 0;
    GetTokenInformation(token.handle, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    // TOKEN_USER with the SID it points to behind it, aligned for both.
    std::vector<unsigned long long> buffer((size + sizeof(unsigned long long) - 1) /
                                           sizeof(unsigned long long));
    if (!GetTokenInformation(token.handle, TokenUser, buffer.data(), size, &size)) return {};
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text)) return {};
    const std::string sid = utf8_from_path(text);  // plain ASCII
    LocalFree(text);
    return sid;
}

}  // namespace rr
