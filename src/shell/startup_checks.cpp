#include "shell/startup_checks.h"

#include <cstdlib>
#include <system_error>

#include "storage/table_dir.h"
#include "storage/utf8_path.h"

namespace rr {

void bypass_proxy_for_loopback() {
    constexpr const char* kLoopback = "127.0.0.1,localhost";
#ifdef _WIN32
    _putenv_s("NO_PROXY", kLoopback);
    _putenv_s("no_proxy", kLoopback);
#else
    setenv("NO_PROXY", kLoopback, 1);
    setenv("no_proxy", kLoopback, 1);
#endif
}

std::vector<std::string> missing_pages(const AppPaths& paths) {
    std::vector<std::string> missing;
    for (const char* page : kRequiredPages) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(paths.resource_path(page), error)) {
            missing.emplace_back(page);
        }
    }
    return missing;
}

std::string missing_pages_message(const std::vector<std::string>& missing,
                                  const std::filesystem::path& site_dir) {
    std::string message = "این فایل\u200cها پیدا نشدند:";
    for (const auto& name : missing) message += "\n" + name;
    message += "\n\nمسیر مورد انتظار:\n" + utf8_from_path(site_dir);
    return message;
}

std::string silent_holder_message(const std::filesystem::path& lock_file) {
    return "برنامه هم\u200cاکنون در حال اجراست، اما پاسخ نمی\u200cدهد.\n"
           "آن را ببندید و دوباره اجرا کنید.\n\nفایل قفل:\n" +
           utf8_from_path(lock_file);
}

std::string table_dir_message(const std::filesystem::path& table_dir, const std::string& reason) {
    const std::string folder = utf8_from_path(table_dir);
    return "در پوشه فایل\u200cهای میز نمی\u200cتوان نوشت:\n" + folder + "\n\n" +
           "The folder for the table's files cannot be written:\n" + folder + "\n(" + reason +
           ")\n\n" + kTableDirVariable + " names it.";
}

std::string lock_folder_message(const std::filesystem::path& lock_file) {
    return "به جای فایل قفل، پوشه\u200cای هست که خالی نیست.\n"
           "آن را بردارید و دوباره اجرا کنید.\n\nفایل قفل:\n" +
           utf8_from_path(lock_file);
}

}  // namespace rr
