#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/mutex.h"
#include "storage/file_version.h"
#include "storage/save_listener.h"
#include "storage/status.h"
#include "text/json_text.h"

namespace rr {

// A dictionary as loaded, with the version its file had when it was read (regular false: there
// was no file).
struct DictionaryLoad {
    json dictionary;
    FileVersion version;
};

// The dictionary files of a site: one "<language key>.json" per language in its languages
// directory, a JSON object from dictionary key to translated text. It owns one lock per file
// around every load and save of it, so that calls from several windows never interleave, and
// tells the site's save listeners of every save. A save replaces the file whole through a new
// file renamed into place, so no load ever sees a partial file. Which languages may be edited is
// the translation editor's business; any language with a file can be loaded and saved here.
class DictionaryFiles {
  public:
    DictionaryFiles(std::filesystem::path languages_dir, SaveListeners& listeners);
    DictionaryFiles(const DictionaryFiles&) = delete;
    DictionaryFiles& operator=(const DictionaryFiles&) = delete;

    const std::filesystem::path& directory() const { return languages_dir_; }

    // The file of a language; nothing for "english" and "" (English is built in and has no file)
    // and for a key that is not a plain file name (one read from the table data file could
    // otherwise reach any file).
    std::optional<std::filesystem::path> file_of(const std::string& lang_key) const;

    // The language's dictionary and its file's version. The dictionary is empty for a language
    // without a file and for a file that is missing, unreadable, malformed, not UTF-8 or not an
    // object. Never throws.
    DictionaryLoad load(const std::string& lang_key) EXCLUDES(locks_mutex_);

    // Writes `data` as the language's whole dictionary file in the JSON text form, creating the
    // languages directory when missing, and answers the version written. Given `loaded`, the
    // version of the file the caller's dictionary came from, it answers `stale` and writes
    // nothing when the file has changed since (another window saved it): the check and the save
    // are one step under the file's lock. A file there that does not load is first kept aside
    // beside it ("<file>.corrupt-<seconds>[-n]"), and the save is refused when it cannot be.
    // Answers invalid_argument for a language without a file or data that cannot be written as
    // text, and an io_error for a failure on disk, a failure to create the directory included.
    Result<FileVersion> save(const std::string& lang_key, const json& data,
                             const std::optional<FileVersion>& loaded = std::nullopt)
        EXCLUDES(locks_mutex_);

  private:
    // The lock of one file. Locks are never dropped: there are only as many as files touched.
    Mutex& lock_of(const std::filesystem::path& file) EXCLUDES(locks_mutex_);

    const std::filesystem::path languages_dir_;
    SaveListeners& listeners_;
    Mutex locks_mutex_;
    std::map<std::filesystem::path, std::unique_ptr<Mutex>> locks_ GUARDED_BY(locks_mutex_);
};

}  // namespace rr
