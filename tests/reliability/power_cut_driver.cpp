// Makes a fixed run of table and dictionary changes through the operator and editor APIs, for the
// power-cut test, which records its system calls and replays every prefix of them.
//
//   power_cut_driver SITE_DIR MARK_FILE ROUNDS
//
// After each change answers success, one write of "ack <n> <kind> [<round number>]\n" goes to
// MARK_FILE, so that a prefix of the recorded calls tells which changes were acknowledged. ROUNDS
// (at least 4) rounds are recorded in all, round i with the winning number 1000 + i; the other
// changes stand between them. An error reply ends the run with status 1.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "site_state/site.h"
#include "table/user_api.h"
#include "translations/edit_translate_api.h"

namespace {

struct Change {
    std::string kind;
    std::function<rr::json()> make;
    long long round = -1;  // the winning number of a round
};

std::vector<Change> changes_of_the_run(const rr::UserApi& table, rr::EditTranslateApi& editor,
                                       int rounds) {
    std::vector<Change> run;
    const auto spin = [&](int i) {
        run.push_back({"round",
                       [&table, i] { return table.submit_spin(1000 + i, "t" + std::to_string(i)); },
                       1000 + i});
    };
    spin(0);
    run.push_back({"dictionary", [&editor] {
                       return editor.save_translations(
                           "persian", {{"title", "میز"}, {"added", std::string(300, 'x')}});
                   }});
    spin(1);
    run.push_back({"level", [&table] { return table.set_level(1); }});
    run.push_back({"message", [&table] { return table.save_message("good luck"); }});
    spin(2);
    // A dictionary the site has no file of yet.
    run.push_back({"dictionary", [&editor] {
                       return editor.save_translations("arabic", {{"title", "طاولة"}});
                   }});
    run.push_back(
        {"settings", [&table] { return table.update_table_settings("Table 7", "persian"); }});
    for (int i = 3; i < rounds - 1; ++i) spin(i);
    run.push_back({"delete", [&table] {
                       const rr::json history = table.get_initial_data()["history"];
                       return table.delete_spin(history[0]["timestamp"]);
                   }});
    run.push_back({"clear", [&table] { return table.clear_history(); }});
    spin(rounds - 1);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SITE_DIR MARK_FILE ROUNDS\n", argv[0]);
        return 2;
    }
    rr::AppPaths paths;
    paths.site_dir = argv[1];
    paths.table_dir = paths.site_dir;
    paths.json_file = paths.site_dir / "velmoran.json";
    paths.languages_dir = paths.site_dir / "languages";
    const int marks = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int rounds = 0;
    try {
        rounds = std::stoi(argv[3]);
    } catch (const std::exception&) {
    }
    if (marks < 0 || rounds < 4) {
        std::fprintf(stderr, "cannot open %s, or ROUNDS is not a number of at least 4\n", argv[2]);
        return 2;
    }

    rr::Site site(paths);
    const rr::UserApi table(site);
    rr::EditTranslateApi editor(site);
    // As at the program's start: entries an earlier run left pending go first.
    site.journal().write_kept_entries();
    int acknowledged = 0;
    for (const Change& change : changes_of_the_run(table, editor, rounds)) {
        const rr::json reply = change.make();
        if (reply.value("status", "") != "success") {
            std::fprintf(stderr, "%s: error reply %s\n", change.kind.c_str(), reply.dump().c_str());
            return 1;
        }
        std::string mark = "ack " + std::to_string(++acknowledged) + " " + change.kind;
        if (change.round >= 0) mark += " " + std::to_string(change.round);
        mark += '\n';
        if (::write(marks, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) return 2;
    }
    site.journal().close();
    return 0;
}
