#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/app_paths.h"
#include "storage/site_layout.h"

namespace rr {

// The pages the program cannot start without, in the order they are checked and reported.
inline constexpr std::array<const char*, 3> kRequiredPages = {kConsolePage, kDisplayPage,
                                                              kEditorPage};

// Sets NO_PROXY and no_proxy to "127.0.0.1,localhost" for this process and what it starts, so
// the web engine reaches the page server directly whatever proxy the environment names.
void bypass_proxy_for_loopback();

// The required pages that resource lookup does not find as regular files, in the order above.
std::vector<std::string> missing_pages(const AppPaths& paths);

// The start-up error for missing pages, lines joined by LF, no final line end.
std::string missing_pages_message(const std::vector<std::string>& missing,
                                  const std::filesystem::path& site_dir);

// The start-up error when a running program holds the site directory's lock but does not answer a
// later start: lines joined by LF, no final line end.
std::string silent_holder_message(const std::filesystem::path& lock_file);

// The start-up error when the folder named for the table's files (table_dir.h) is no full path
// or cannot be written: in Persian, then in English for IT, with the folder, the setting's name
// and `reason`. Lines joined by LF, no final line end.
std::string table_dir_message(const std::filesystem::path& table_dir, const std::string& reason);

// The start-up error when a folder that is not empty stands where the lock file goes.
std::string lock_folder_message(const std::filesystem::path& lock_file);

}  // namespace rr
