// Reads each file given as the host reads it and prints, for each, one line of JSON:
// {"file": <its name>, "reads": <whether the host takes its content>, "value": <what the host
// then works on>}.
//
//   read_site_files dictionary FILE...  as a display language's dictionary: "reads" is whether
//                                       a save over it keeps nothing aside (the host keeps a
//                                       file that does not load aside first)
//   read_site_files table FILE...       as the table data file: "reads" is whether its load
//                                       keeps nothing aside; "value" is the state it answers
//
// Each file is read from a folder of its own, dated back as a file found at a start is, so that
// the load takes what it holds at once. Exits 2 when a file cannot be read at all.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "site_state/dictionary_files.h"
#include "site_state/site.h"
#include "site_state/table_file.h"
#include "storage/app_paths.h"
#include "storage/safe_file.h"
#include "storage/site_layout.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct HostRead {
    bool reads = false;
    rr::json value;
};

// Copies `file` to `target`, dated an hour back.
void place(const fs::path& file, const fs::path& target) {
    fs::create_directories(target.parent_path());
    const rr::Result<std::string> bytes = rr::read_whole_file(file);
    if (!bytes.ok() || !rr::write_whole_file_atomically(target, bytes.value()).ok())
        throw std::runtime_error("cannot copy " + file.string());
    fs::last_write_time(target, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

bool anything_kept_aside(const fs::path& file) {
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-"))
            return true;
    return false;
}

HostRead read_dictionary(const fs::path& file) {
    const TempDir site_dir;
    rr::AppPaths paths;
    paths.json_file = site_dir.path() / rr::kTableFile;
    paths.languages_dir = site_dir.path() / rr::kDictionariesFolder;
    const fs::path placed = paths.languages_dir / "persian.json";
    place(file, placed);
    rr::Site site(paths);
    HostRead read;
    read.value = site.dictionaries().load("persian").dictionary;
    if (!site.dictionaries().save("persian", read.value).ok())
        throw std::runtime_error("cannot save over " + file.string());
    read.reads = !anything_kept_aside(placed);
    return read;
}

HostRead read_table(const fs::path& file) {
    const TempDir site_dir;
    const fs::path placed = site_dir.path() / rr::kTableFile;
    place(file, placed);
    rr::SaveListeners listeners;
    rr::TableFile table(placed, listeners);
    rr::Result<rr::TableLoad> load = table.load();
    if (!load.ok()) throw std::runtime_error("cannot read " + file.string());
    return {!load.value().kept_aside.has_value(), std::move(load.value().data)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: read_site_files dictionary|table FILE...\n");
        return 2;
    }
    const std::string kind = argv[1];
    if (kind != "dictionary" && kind != "table") {
        std::fprintf(stderr, "unknown kind of file: %s\n", kind.c_str());
        return 2;
    }
    try {
        for (int i = 2; i < argc; ++i) {
            const fs::path file = argv[i];
            const HostRead read = kind == "dictionary" ? read_dictionary(file) : read_table(file);
            const rr::json line = {
                {"file", file.filename().string()}, {"reads", read.reads}, {"value", read.value}};
            std::cout << line.dump(-1, ' ', false, rr::json::error_handler_t::strict) << '\n';
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
