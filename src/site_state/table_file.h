#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/mutex.h"
#include "storage/save_listener.h"
#include "storage/status.h"
#include "text/json_text.h"

namespace rr {

inline constexpr size_t kMaxHistoryRecords = 100;

// The wheel level, stored as its number in the member "LevelWheel".
enum class WheelLevel : int {
    waiting = 0,         // a new table
    place_bets = 1,      // set by the operator
    no_more_bets = 2,    // set by the operator
    winning_number = 3,  // a winning number has just been recorded
};

// A fresh table state: the seven members with their defaults, in file order.
json get_default_data();

struct TableLoad {
    json data;
    // Where unparseable or foreign content was kept aside by this load, if it was.
    std::optional<std::filesystem::path> kept_aside;
};

// The table data file of a site. It owns the lock around every load, change and save of it, so
// that calls from several windows never interleave, and tells the site's save listeners of every
// save. Both entry points below hold the lock.
class TableFile {
  public:
    TableFile(std::filesystem::path json_file, SaveListeners& listeners);
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    const std::filesystem::path& path() const { return json_file_; }

    // Loads the table state, repairing what it finds: a missing file or one whose content is not
    // a JSON object is replaced by the defaults (unparseable or foreign content is first kept
    // aside under a new name), missing members are appended, a "Data" that is not an array reads
    // as empty, and a history longer than kMaxHistoryRecords is cut and saved at once. A file
    // that exists but cannot be read now answers an io_error and is left untouched; the caller
    // then works on the defaults and must not save them over it. `loaded` runs on a successful
    // load while the lock is still held, so that whatever follows the load keeps the order of
    // the saves.
    Result<TableLoad> load(const std::function<void(const TableLoad& load)>& loaded = {})
        EXCLUDES(mutex_);

    // What a change writes ahead of itself into the journal. `record` runs once the new content
    // is written and flushed to disk, before it is put in place: no change reaches the file
    // without its record, and content that could not be written leaves none. `not_saved` runs
    // when the content could not be put in place after `record` ran, so that the record can say
    // so. An exception of `record` passes on, and nothing is saved.
    struct WriteAhead {
        std::function<void()> record;
        std::function<void(const std::string& reason)> not_saved;
    };

    // The one way to change the table file: loads the state as load does, lets `change` edit
    // `load.data`, runs `ahead.record` and saves the state whole in the JSON text form,
    // crash-safe, all under the lock, so that the records keep the order of the saves. Nothing
    // is saved when the file cannot be read, or when `change` answers a failure or throws; the
    // failure is answered (the exception passes on). A failed save answers an io_error with the
    // reason.
    Status change(const std::function<Status(TableLoad& load)>& change,
                  const WriteAhead& ahead = {}) EXCLUDES(mutex_);

  private:
    Status write(const json& data) REQUIRES(mutex_);
    Status write_ahead(const json& data, const WriteAhead& ahead) REQUIRES(mutex_);
    Result<TableLoad> replace_with_defaults() REQUIRES(mutex_);
    Result<TableLoad> read() REQUIRES(mutex_);

    const std::filesystem::path json_file_;
    SaveListeners& listeners_;
    // Guards the file itself: whatever reads or writes it requires it.
    Mutex mutex_;
};

}  // namespace rr
