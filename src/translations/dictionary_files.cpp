#include "translations/dictionary_files.h"

#include "base/mutex.h"
#include "storage/durable_folders.h"
#include "storage/safe_file.h"
#include "storage/settled_read.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"
#include "translations/language_catalogue.h"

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

json read_dictionary(Site& site, const fs::path& file) {
    try {
        const MutexLock guard(site.dictionary_lock(file));
        Result<json> dictionary = read_settled_dictionary(file);
        return dictionary.ok() ? std::move(dictionary).value() : json::object();
    } catch (const std::exception&) {  // out of memory for a huge file: it reads as empty too
        return json::object();
    }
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

// A display language key read from the table data file names a file in the languages directory
// and nothing else: a key with a path separator or a drive colon could reach any file.
bool is_plain_file_name(const std::string& key) {
    return key.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

json load_lang_dict(Site& site, const std::string& lang_key) {
    if (lang_key.empty() || lang_key == "english" || !is_plain_file_name(lang_key))
        return json::object();
    return read_dictionary(
        site, site.paths().languages_dir / path_from_utf8(lang_key + kDictionaryExtension));
}

std::optional<fs::path> get_json_path(const fs::path& languages_dir, const std::string& lang_key) {
    const EditLanguage* language = find_edit_language(lang_key);
    if (!language) return std::nullopt;
    return languages_dir / fs::path(language->file);
}

json load_translations(Site& site, const std::string& lang_key) {
    const auto file = get_json_path(site.paths().languages_dir, lang_key);
    if (!file) return json::object();
    return read_dictionary(site, *file);
}

Status save_translations_file(Site& site, const std::string& lang_key, const json& data) {
    const auto file = get_json_path(site.paths().languages_dir, lang_key);
    if (!file) return Status::invalid_argument("not an editable language: " + lang_key);
    std::string text;
    try {
        text = to_json_text(data);
    } catch (const json::exception& e) {
        return Status::invalid_argument(e.what());
    }
    const MutexLock guard(site.dictionary_lock(*file));
    if (Status made = create_folders_durably(file->parent_path()); !made.ok())
        return Status::io_error("cannot create the languages directory: " + made.message());
    if (Status kept = keep_aside_unless_loads(*file); !kept.ok()) return kept;
    Status written = write_whole_file_atomically(*file, text);
    if (written.ok()) site.listeners().tell(*file);
    return written;
}

}  // namespace rr
