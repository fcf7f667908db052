#include "table/table_file.h"

#include <exception>
#include <mutex>

#include "storage/safe_file.h"

namespace rr {

namespace {

std::mutex& table_file_mutex() {
    static std::mutex mutex;
    return mutex;
}

Status write_table(const std::filesystem::path& json_file, const json& data) {
    std::optional<std::string> error;
    try {
        error = write_whole_file_atomically(json_file, to_json_text(data));
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error) return Status::io_error(*error);
    return {};
}

// Replaces content that is not a table by the defaults, keeping the old bytes aside. When they
// cannot be kept aside they are not overwritten either.
Result<TableLoad> replace_with_defaults(const std::filesystem::path& json_file) {
    std::optional<std::filesystem::path> kept = keep_aside(json_file);
    if (!kept) return Status::io_error("cannot keep the table data file aside");
    json defaults = get_default_data();
    (void)write_table(json_file, defaults);
    return TableLoad{std::move(defaults), std::move(kept)};
}

// Loads as load_table_file says; the caller holds the lock.
Result<TableLoad> read_table(const std::filesystem::path& json_file) {
    FileRead file = read_whole_file(json_file);
    if (file.status == ReadStatus::missing) {
        json defaults = get_default_data();
        (void)write_table(json_file, defaults);
        return TableLoad{std::move(defaults), std::nullopt};
    }
    if (file.status == ReadStatus::unreadable)
        return Status::io_error("The table data file could not be read.");

    json data;
    try {
        data = parse_json_text(file.bytes);
    } catch (const json::exception&) {
        return replace_with_defaults(json_file);
    }
    if (!data.is_object()) return replace_with_defaults(json_file);

    const json defaults = get_default_data();
    for (const auto& [name, value] : defaults.items()) {
        if (!data.contains(name)) data[name] = value;
    }
    json& history = data["Data"];
    if (!history.is_array()) history = json::array();
    if (history.size() > MAX_HISTORY_RECORDS) {
        history.erase(history.begin() + MAX_HISTORY_RECORDS, history.end());
        (void)write_table(json_file, data);
    }
    return TableLoad{std::move(data), std::nullopt};
}

}  // namespace

json get_default_data() {
    return json{{"UserMonitor", ""},     {"UserAdmin", ""},
                {"UserName", "Table 1"}, {"UserLanguage", "english"},
                {"Data", json::array()}, {"LevelWheel", WheelLevel::waiting},
                {"Message", ""}};
}

Result<TableLoad> load_table_file(const std::filesystem::path& json_file,
                                  const std::function<void(const TableLoad& load)>& loaded) {
    std::lock_guard lock(table_file_mutex());
    Result<TableLoad> load = read_table(json_file);
    if (load.ok() && loaded) loaded(load.value());
    return load;
}

Status change_table_file(const std::filesystem::path& json_file,
                         const std::function<Status(TableLoad& load)>& change,
                         const std::function<void()>& saved) {
    std::lock_guard lock(table_file_mutex());
    Result<TableLoad> load = read_table(json_file);
    if (!load.ok())
        return Status::io_error("The table data file could not be read; nothing was changed.");
    if (Status changed = change(load.value()); !changed.ok()) return changed;
    if (Status written = write_table(json_file, load.value().data); !written.ok())
        return Status::io_error("The table data file could not be saved: " + written.message());
    if (saved) saved();
    return {};
}

}  // namespace rr
