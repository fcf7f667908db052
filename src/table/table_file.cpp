#include "table/table_file.h"

#include <exception>

#include "storage/safe_file.h"

namespace rr {

json get_default_data() {
    return json{{"UserMonitor", ""},     {"UserAdmin", ""},
                {"UserName", "Table 1"}, {"UserLanguage", "english"},
                {"Data", json::array()}, {"LevelWheel", 0},
                {"Message", ""}};
}

bool write_json_data(const std::filesystem::path& json_file, const json& data, std::string* why) {
    std::optional<std::string> error;
    try {
        error = write_whole_file_atomically(json_file, to_json_text(data));
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error && why) *why = *error;
    return !error;
}

namespace {

// Replaces content that is not a table by the defaults, keeping the old bytes aside. When they
// cannot be kept aside they are not overwritten either.
TableLoad replace_with_defaults(const std::filesystem::path& json_file) {
    auto kept = keep_aside(json_file);
    if (!kept) return {get_default_data(), false, std::nullopt};
    json defaults = get_default_data();
    write_json_data(json_file, defaults);
    return {std::move(defaults), true, std::move(kept)};
}

}  // namespace

TableLoad read_json_data(const std::filesystem::path& json_file) {
    FileRead file = read_whole_file(json_file);
    if (file.status == ReadStatus::missing) {
        json defaults = get_default_data();
        write_json_data(json_file, defaults);
        return {std::move(defaults), true, std::nullopt};
    }
    if (file.status == ReadStatus::unreadable) return {get_default_data(), false, std::nullopt};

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
        write_json_data(json_file, data);
    }
    return {std::move(data), true, std::nullopt};
}

std::mutex& table_file_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace rr
