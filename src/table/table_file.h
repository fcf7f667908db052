#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "storage/json_text.h"

namespace rr {

inline constexpr size_t MAX_HISTORY_RECORDS = 100;

// A fresh table state: the seven members with their defaults, in file order.
json get_default_data();

struct TableLoad {
    json data;
    // False when the file exists but could not be read now: `data` are then the defaults and the
    // file was left untouched, so the caller must not save over it.
    bool readable = true;
    // Where unparseable or foreign content was kept aside by this load, if it was.
    std::optional<std::filesystem::path> kept_aside;
};

// Loads the table state, repairing what it finds: a missing file or one whose content is not a
// JSON object is replaced by the defaults (unparseable or foreign content is first kept aside
// under a new name), missing members are appended, a "Data" that is not an array reads as empty,
// and a history longer than MAX_HISTORY_RECORDS is cut and saved at once.
TableLoad read_json_data(const std::filesystem::path& json_file);

// Writes `data` as the whole file in the JSON text form, crash-safe. Answers false on any failure
// and, when `why` is given, puts the reason there.
bool write_json_data(const std::filesystem::path& json_file, const json& data,
                     std::string* why = nullptr);

// Held by every operator operation around its load, change and save, so that concurrent calls
// from several windows never interleave.
std::mutex& table_file_mutex();

}  // namespace rr
