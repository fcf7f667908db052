#include "site_state/table_file.h"

#include "storage/safe_file.h"
#include "storage/settled_read.h"

namespace rr {

TableFile::TableFile(std::filesystem::path json_file, SaveListeners& listeners)
    : json_file_(std::move(json_file)), listeners_(listeners) {}

Status TableFile::write(const json& data) {
    std::string text;
    try {
        text = to_json_text(data);
    } catch (const json::exception& e) {
        return Status::invalid_argument(e.what());
    }
    Status written = write_whole_file_atomically(json_file_, text);
    if (written.ok()) listeners_.tell(json_file_);
    return written;
}

// The new content is written and flushed first: a content that cannot even be written leaves
// no record of a change. Then the record, then the rename; a rename that fails after the record
// is told to it.
Status TableFile::write_ahead(const json& data, const WriteAhead& ahead) {
    std::string text;
    try {
        text = to_json_text(data);
    } catch (const json::exception& e) {
        return Status::invalid_argument(e.what());
    }
    StagedFile staged(json_file_, text);
    if (!staged.written().ok()) return staged.written();
    if (ahead.record) ahead.record();
    if (Status placed = staged.put_in_place(); !placed.ok()) {
        if (ahead.not_saved) ahead.not_saved(placed.reason());
        return placed;
    }
    listeners_.tell(json_file_);
    return {};
}

// Replaces content that is not a table by the defaults, keeping the old bytes aside. When they
// cannot be kept aside they are not overwritten either.
Result<TableLoad> TableFile::replace_with_defaults() {
    Result<std::filesystem::path> kept = keep_aside(json_file_);
    if (!kept.ok()) return kept.status();
    json defaults = get_default_data();
    (void)write(defaults);  // a repair, see read
    return TableLoad{std::move(defaults), std::move(kept).value()};
}

// Loads as load says; the caller holds the lock. Its saves are repairs (the defaults
// for a missing or foreign file, a cut history): one that fails is made again by the next load,
// so their outcome is left alone. Content that is no table is read again until it settles: a
// program rewriting the file in place leaves it half-written for a moment, and that moment's
// content must not cost the table its state.
Result<TableLoad> TableFile::read() {
    json data;
    const Result<SettledRead> file = read_settled(json_file_, [&](const std::string& bytes) {
        try {
            data = parse_json_text(bytes);
        } catch (const json::exception&) {
            return false;
        }
        return data.is_object();
    });
    if (file.status().code() == Status::Code::not_found) {
        json defaults = get_default_data();
        (void)write(defaults);
        return TableLoad{std::move(defaults), std::nullopt};
    }
    if (!file.ok()) return file.status();
    if (!file.value().settled) return Status::io_error("the table data file is being written");
    if (!file.value().accepted) return replace_with_defaults();

    const json defaults = get_default_data();
    for (const auto& [name, value] : defaults.items()) {
        if (!data.contains(name)) data[name] = value;
    }
    json& history = data["Data"];
    if (!history.is_array()) history = json::array();
    if (history.size() > kMaxHistoryRecords) {
        history.erase(history.begin() + kMaxHistoryRecords, history.end());
        (void)write(data);
    }
    return TableLoad{std::move(data), std::nullopt};
}

json get_default_data() {
    return json{{"UserMonitor", ""},     {"UserAdmin", ""},
                {"UserName", "Table 1"}, {"UserLanguage", "english"},
                {"Data", json::array()}, {"LevelWheel", WheelLevel::waiting},
                {"Message", ""}};
}

Result<TableLoad> TableFile::load(const std::function<void(const TableLoad& load)>& loaded) {
    MutexLock lock(mutex_);
    Result<TableLoad> load = read();
    if (load.ok() && loaded) loaded(load.value());
    return load;
}

Status TableFile::change(const std::function<Status(TableLoad& load)>& change,
                         const WriteAhead& ahead) {
    MutexLock lock(mutex_);
    Result<TableLoad> load = read();
    if (!load.ok())
        return Status::io_error("The table data file could not be read; nothing was changed.");
    if (Status changed = change(load.value()); !changed.ok()) return changed;
    if (Status written = write_ahead(load.value().data, ahead); !written.ok())
        return Status::io_error("The table data file could not be saved: " + written.reason());
    return {};
}

}  // namespace rr
