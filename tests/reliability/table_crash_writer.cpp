// Records rounds through the operator API in an endless loop, for the crash-consistency test.
//
//   table_crash_writer SITE_DIR FIRST_ROUND [ROUNDS]
//
// Round n is recorded with the winning number n, starting at FIRST_ROUND. After each success
// reply the program prints n on a line of its own and flushes, so a reader knows which rounds
// were acknowledged when the program is killed. An error reply ends it with status 1. With
// ROUNDS it ends after that many (for a trace of its system calls).

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "site_state/site.h"
#include "table/user_api.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s SITE_DIR FIRST_ROUND [ROUNDS]\n", argv[0]);
        return 2;
    }
    rr::AppPaths paths;
    paths.site_dir = argv[1];
    paths.json_file = paths.site_dir / "velmoran.json";
    paths.languages_dir = paths.site_dir / "languages";
    int64_t round = 0;
    int64_t end = INT64_MAX;
    try {
        round = std::stoll(argv[2]);
        if (argc == 4) end = round + std::stoll(argv[3]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "FIRST_ROUND and ROUNDS must be whole numbers\n");
        return 2;
    }

    rr::Site site(paths);
    const rr::UserApi api(site);
    for (; round < end; ++round) {
        const rr::json reply = api.submit_spin(round, "crash-test");
        if (reply.value("status", "") != "success") {
            std::fprintf(stderr, "error reply: %s\n", reply.dump().c_str());
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
    site.journal().close();
}
