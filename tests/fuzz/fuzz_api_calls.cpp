// Calls by name with arbitrary JSON arguments on the operator and translation editor APIs.
//
// The input is a JSON array of calls; each call is an array whose first element picks the
// operation (an index into both APIs' operations, taken modulo their count, or a name) and whose
// other elements are the arguments. Only CallError may escape a call, every reply is an object
// with "status", and the table data file always holds a table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "storage/safe_file.h"
#include "table/user_api.h"
#include "translations/edit_translate_api.h"

namespace fs = std::filesystem;
using rr::json;

namespace {

struct Apis {
    rr::AppPaths paths = rr::make_app_paths(scratch_dir());
    rr::UserApi user{paths};
    rr::EditTranslateApi editor{paths};
    std::vector<std::string> user_names = rr::UserApi::operation_names();
    std::vector<std::string> editor_names = rr::EditTranslateApi::operation_names();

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
            if (known == name) return editor.call(name, args);
        return user.call(name, args);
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

void check_table_file(const fs::path& file, const std::string& name) {
    const rr::FileRead read = rr::read_whole_file(file);
    if (read.status == rr::ReadStatus::missing) return;
    require(read.status == rr::ReadStatus::ok, "table file unreadable after " + name);
    try {
        require(rr::parse_json_text(read.bytes).is_object(), "table file no object after " + name);
    } catch (const json::exception& e) {
        require(false, "table file does not parse after " + name + ": " + e.what());
    }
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
    fs::create_directories(apis.paths.site_dir);

    for (const json& call : calls) {
        if (!call.is_array() || call.empty()) continue;
        const std::string name = apis.operation_name(call[0]);
        const json args(call.begin() + 1, call.end());
        try {
            check_reply(apis.call(name, args), name);
        } catch (const rr::CallError&) {
            // A refused call: unknown name or wrong argument count.
        }
        check_table_file(apis.paths.json_file, name);
    }
    return 0;
}
