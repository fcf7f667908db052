// Arbitrary bytes as the table data file: the load must repair whatever it finds into a table
// state, and that state must survive a save and a load unchanged. Checked against the input parsed
// here on its own: a JSON object keeps every member (the history cut to the limit) and its file is
// left as it was unless the history was cut; any other input is kept aside byte for byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "site_state/table_file.h"
#include "storage/safe_file.h"

namespace fs = std::filesystem;

namespace {

// The files beside the table file, by name, with their content.
std::vector<std::pair<std::string, std::string>> other_files(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path() != file)
            found.emplace_back(entry.path().filename().string(),
                               rr::read_whole_file(entry).value());
    return found;
}

void check_against_input(const std::string& input, const fs::path& file, const rr::json& state) {
    const std::optional<rr::json> table = json_object_of(input);
    if (!table) {
        const auto aside = other_files(file);
        require(aside.size() == 1 && aside[0].first.starts_with("velmoran.json.corrupt-"),
                "input that is no table was not kept aside");
        require(aside[0].second == input, "the kept-aside file differs from the input");
        require(state == rr::get_default_data(), "input that is no table did not load as defaults");
        return;
    }
    require(other_files(file).empty(), "a table was kept aside or left a temporary file");
    bool cut = false;
    for (const auto& [name, value] : table->items()) {
        rr::json expected = value;
        if (name == "Data") {
            if (!expected.is_array()) expected = rr::json::array();
            cut = expected.size() > rr::kMaxHistoryRecords;
            if (cut) expected.erase(expected.begin() + rr::kMaxHistoryRecords, expected.end());
        }
        require(state.contains(name) && state[name] == expected, "member " + name + " changed");
    }
    require(cut || rr::read_whole_file(file).value() == input,
            "a table that needs no cut was rewritten");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = scratch_dir();
    empty_folder(dir);
    const fs::path file = dir / "velmoran.json";
    const std::string input = bytes_of(data, size);
    require(rr::write_whole_file_atomically(file, input).ok(), "cannot write input");
    date_back(file);

    rr::SaveListeners listeners;
    rr::TableFile table(file, listeners);
    const rr::Result<rr::TableLoad> first = table.load();
    require(first.ok(), "a readable file loaded as unreadable");
    check_against_input(input, file, first.value().data);
    const rr::json& state = first.value().data;
    require(state.is_object(), "state is not an object");
    const rr::json defaults = rr::get_default_data();
    for (const auto& [name, value] : defaults.items())
        require(state.contains(name), "state lacks " + name);
    require(state["Data"].is_array(), "history is not an array");
    require(state["Data"].size() <= rr::kMaxHistoryRecords, "history longer than the limit");

    // Whatever the load left on disk is a JSON object, and loading it again answers the same.
    const rr::Result<std::string> left = rr::read_whole_file(file);
    require(left.ok(), "the load left no readable file");
    require(rr::parse_json_text(left.value()).is_object(), "the load left a file that is no table");
    require(table.load().value().data == state, "a second load answers differently");

    // The repaired state saves and loads back to the same value.
    const rr::Status saved = table.change([&](rr::TableLoad& load) {
        load.data = state;
        return rr::Status();
    });
    require(saved.ok(), "the repaired state does not save: " + saved.message());
    require(table.load().value().data == state, "the saved state loads back differently");
    return 0;
}
