// Arbitrary bytes as the table data file: the load must repair whatever it finds into a table
// state, and that state must survive a save and a load unchanged.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "storage/safe_file.h"
#include "table/table_file.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = scratch_dir();
    empty_folder(dir);
    const fs::path file = dir / "velmoran.json";
    require(!rr::write_whole_file_atomically(file, bytes_of(data, size)), "cannot write input");

    const rr::TableLoad first = rr::read_json_data(file);
    require(first.readable, "a readable file loaded as unreadable");
    const rr::json& state = first.data;
    require(state.is_object(), "state is not an object");
    const rr::json defaults = rr::get_default_data();
    for (const auto& [name, value] : defaults.items())
        require(state.contains(name), "state lacks " + name);
    require(state["Data"].is_array(), "history is not an array");
    require(state["Data"].size() <= rr::MAX_HISTORY_RECORDS, "history longer than the limit");

    // Whatever the load left on disk is a JSON object, and loading it again answers the same.
    const rr::FileRead left = rr::read_whole_file(file);
    require(left.status == rr::ReadStatus::ok, "the load left no readable file");
    require(rr::parse_json_text(left.bytes).is_object(), "the load left a file that is no table");
    require(rr::read_json_data(file).data == state, "a second load answers differently");

    // The repaired state saves and loads back to the same value.
    std::string why;
    require(rr::write_json_data(file, state, &why), "the repaired state does not save: " + why);
    require(rr::read_json_data(file).data == state, "the saved state loads back differently");
    return 0;
}
