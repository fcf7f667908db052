#include "site_state/dictionary_files.h"

#include <exception>
#include <string_view>
#include <system_error>

#include "storage/durable_folders.h"
#include "storage/safe_file.h"
#include "storage/settled_read.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

// The dictionary a file's bytes hold; a corruption when they do not load (not UTF-8, not JSON,
// not an object).
Result<json> parse_dictionary(const std::string& bytes) {
    try {
        json value = parse_json_text(bytes);
        if (value.is_object()) return value;
        return Status::corruption("a dictionary file holds no JSON object");
    } catch (const json::exception& e) {
        return Status::corruption(e.what());
    }
}

// Reads a dictionary file until its content loads or settles (read_settled): another program
// rewriting it in place leaves it half-written for a moment.
Result<json> read_settled_dictionary(const fs::path& file) {
    json dictionary;
    const Result<SettledRead> read = read_settled(file, [&](const std::string& bytes) {
        Result<json> parsed = parse_dictionary(bytes);
        if (parsed.ok()) dictionary = std::move(parsed).value();
        return parsed.ok();
    });
    if (!read.ok()) return read.status();
    if (!read.value().settled) return Status::io_error("a dictionary file is being written");
    if (!read.value().accepted) return Status::corruption("a dictionary file does not load");
    return dictionary;
}

// A file that is there but does not load reads as empty, so the editor's save would replace
// every translation in it: its bytes are first renamed aside, once they have settled. Answers a
// failure when they are there and cannot be moved, or another program is still writing them,
// and the save must not go ahead.
Status keep_aside_unless_loads(const fs::path& file) {
    const Result<SettledRead> read =
        read_settled(file, [](const std::string& bytes) { return parse_dictionary(bytes).ok(); });
    if (read.status().code() == Status::Code::not_found) return {};
    if (read.ok() && read.value().accepted) return {};
    if (read.ok() && !read.value().settled)
        return Status::io_error("another program is writing " +
                                utf8_name_of(file.filename()).value_or("the dictionary file"));
    return keep_aside(file).status();
}

bool is_plain_file_name(const std::string& key) {
    return key.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

DictionaryFiles::DictionaryFiles(fs::path languages_dir, SaveListeners& listeners)
    : languages_dir_(std::move(languages_dir)), listeners_(listeners) {}

std::optional<fs::path> DictionaryFiles::file_of(const std::string& lang_key) const {
    if (lang_key.empty() || lang_key == "english" || !is_plain_file_name(lang_key))
        return std::nullopt;
    return languages_dir_ / path_from_utf8(lang_key + kDictionaryExtension);
}

Mutex& DictionaryFiles::lock_of(const fs::path& file) {
    std::error_code error;
    fs::path key = fs::absolute(file, error);
    if (error) key = file;
    key = key.lexically_normal();

    const MutexLock guard(locks_mutex_);
    std::unique_ptr<Mutex>& lock = locks_[key];
    if (!lock) lock = std::make_unique<Mutex>();
    return *lock;
}

// The version is taken before the read: a file changed while it is read then answers a newer
// version at the next save, never an older dictionary under the newer version.
DictionaryLoad DictionaryFiles::load(const std::string& lang_key) {
    try {
        const auto file = file_of(lang_key);
        if (!file) return {json::object(), FileVersion{}};
        const MutexLock guard(lock_of(*file));
        FileVersion version = version_of(*file);
        Result<json> dictionary = read_settled_dictionary(*file);
        return {dictionary.ok() ? std::move(dictionary).value() : json::object(), version};
    } catch (const std::exception&) {  // out of memory for a huge file: it reads as empty too
        return {json::object(), FileVersion{}};
    }
}

Result<FileVersion> DictionaryFiles::save(const std::string& lang_key, const json& data,
                                          const std::optional<FileVersion>& loaded) {
    const auto file = file_of(lang_key);
    if (!file) return Status::invalid_argument("no dictionary file for the language " + lang_key);
    std::string text;
    try {
        text = to_json_text(data);
    } catch (const json::exception& e) {
        return Status::invalid_argument(e.what());
    }
    const MutexLock guard(lock_of(*file));
    if (loaded && version_of(*file) != *loaded)
        return Status::stale("the dictionary of " + lang_key + " was saved since it was loaded");
    if (Status made = create_folders_durably(file->parent_path()); !made.ok())
        return Status::io_error("cannot create the languages directory: " + made.message());
    if (Status kept = keep_aside_unless_loads(*file); !kept.ok()) return kept;
    if (Status written = write_whole_file_atomically(*file, text); !written.ok()) return written;
    listeners_.tell(*file);
    return version_of(*file);
}

}  // namespace rr
