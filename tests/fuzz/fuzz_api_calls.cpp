// Calls by name with arbitrary JSON arguments on the operator and translation editor APIs.
//
// The input is a JSON array of calls; each call is an array whose first element picks the
// operation (an index into both APIs' operations, taken modulo their count, or a name) and whose
// other elements are the arguments. Only CallError may escape a call, every reply is an object
// with "status", and the table data file always holds a table: at most 100 rounds, each a whole
// number, a token text and a time in whole seconds, and a level of 0 to 3. A successful
// submit_spin puts its round first, ahead of the rounds there were.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "site_state/table_file.h"
#include "storage/safe_file.h"
#include "table/user_api.h"
#include "translations/edit_translate_api.h"

namespace fs = std::filesystem;
using rr::json;

namespace {

struct Apis {
    rr::Site site{rr::make_app_paths(scratch_dir())};
    rr::UserApi user{site};
    rr::EditTranslateApi editor{site};
    rr::HostObject user_host = user.host_object();
    rr::HostObject editor_host = editor.host_object();
    const std::vector<std::string>& user_names = user_host.operations;
    const std::vector<std::string>& editor_names = editor_host.operations;

    std::string operation_name(const json& selector) const {
        if (selector.is_string()) return selector.get<std::string>();
        const size_t count = user_names.size() + editor_names.size();
        size_t index = 0;
        if (selector.is_number_integer())
            index = static_cast<size_t>(selector.get<int64_t>()) % count;
        else if (selector.is_number_unsigned())
            index = static_cast<size_t>(selector.get<uint64_t>() % count);
        return index < user_names.size() ? user_names[index]
                                         : editor_names[index - user_names.size()];
    }

    // A name of neither API goes to the operator API, which must refuse it with CallError.
    json call(const std::string& name, const json& args) const {
        for (const std::string& known : editor_names)
            if (known == name) return editor_host.call(name, args);
        return user_host.call(name, args);
    }
};

void check_reply(const json& reply, const std::string& name) {
    require(reply.is_object(), name + " answered no object");
    require(reply.contains("status"), name + " answered no status");
    const json& status = reply["status"];
    require(status == "success" || status == "error", name + " answered status " + status.dump());
    if (status == "error")
        require(reply.contains("message") && reply["message"].is_string(),
                name + " answered an error without a message text");
    // Replies cross the bridge as JSON text.
    try {
        rr::to_json_text(reply);
    } catch (const json::exception& e) {
        require(false, name + " answered a reply that cannot be written: " + e.what());
    }
}

// Seconds since the epoch from the clock the program stamps rounds with (time() may read a
// coarser clock that lags it by a tick).
int64_t unix_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The table state in the file after a call, or null when there is no file yet.
json table_state(const fs::path& file, const std::string& name) {
    const rr::Result<std::string> read = rr::read_whole_file(file);
    if (read.status().code() == rr::Status::Code::not_found) return nullptr;
    require(read.ok(), "table file unreadable after " + name);
    json state;
    try {
        state = rr::parse_json_text(read.value());
    } catch (const json::exception& e) {
        require(false, "table file does not parse after " + name + ": " + e.what());
    }
    require(state.is_object(), "table file no object after " + name);
    return state;
}

bool is_round(const json& record) {
    return record.is_object() && record.size() == 3 && record.contains("number") &&
           record["number"].is_number_integer() && record.contains("token") &&
           record["token"].is_string() && !record["token"].get<std::string>().empty() &&
           record.contains("timestamp") && record["timestamp"].is_number_integer();
}

void check_table_state(const json& state, const std::string& name) {
    if (state.is_null()) return;
    require(state.contains("Data") && state["Data"].is_array(), "no history after " + name);
    const json& history = state["Data"];
    require(history.size() <= rr::kMaxHistoryRecords,
            "history longer than the limit after " + name);
    for (const json& record : history)
        require(is_round(record), "a malformed round after " + name + ": " + record.dump());
    const json level = state.value("LevelWheel", json());
    require(level.is_number_integer() && level >= 0 && level <= 3,
            "level " + level.dump() + " after " + name);
}

// After a successful submit_spin between the times `from` and `to`: one new round first, the
// rounds there were behind it (the oldest dropped at the limit), the number as given when it is
// one of the wheel's.
void check_submitted(const json& before, const json& after, const json& args, int64_t from,
                     int64_t to) {
    const json old_history = before.is_null() ? json::array() : before["Data"];
    const json& history = after["Data"];
    require(!history.empty(), "submit_spin succeeded but recorded no round");
    const size_t kept = std::min(old_history.size(), rr::kMaxHistoryRecords - 1);
    require(history.size() == kept + 1, "submit_spin did not add exactly one round");
    for (size_t i = 0; i < kept; ++i)
        require(history[i + 1] == old_history[i], "submit_spin changed the rounds before it");
    const json& round = history[0];
    require(round["timestamp"] >= from && round["timestamp"] <= to, "the new round's time is off");
    if (args[0].is_number_integer() && args[0] >= 0 && args[0] <= 36)
        require(round["number"] == args[0], "the new round has another number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json calls;
    try {
        calls = rr::parse_json_text(bytes_of(data, size));
    } catch (const json::exception&) {
        return -1;  // not JSON: keep it out of the corpus
    }
    if (!calls.is_array()) return -1;

    static const Apis apis;
    empty_folder(scratch_dir());
    fs::create_directories(apis.site.paths().site_dir);

    for (const json& call : calls) {
        if (!call.is_array() || call.empty()) continue;
        const std::string name = apis.operation_name(call[0]);
        const json args(call.begin() + 1, call.end());
        const json before = table_state(apis.site.paths().json_file, name);
        const int64_t from = unix_seconds();
        json reply;
        try {
            reply = apis.call(name, args);
            check_reply(reply, name);
        } catch (const rr::CallError&) {
            // A refused call: unknown name or wrong argument count.
        }
        const json after = table_state(apis.site.paths().json_file, name);
        check_table_state(after, name);
        if (name == "submit_spin" && reply.is_object() && reply["status"] == "success")
            check_submitted(before, after, args, from, unix_seconds());
    }
    return 0;
}
