#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "storage/app_paths.h"

namespace rr {

// How much the page server takes on at once, so that a flood of connections or held requests
// costs bounded threads and memory. A window needs a few connections while its page loads; the
// program opens at most a few windows per screen, and its pages hold no request (they are told
// of site changes), so held requests come from other clients that have the key, such as tests. A
// connection beyond the limit waits up to 50 ms for a place, then is answered 503 (with
// `Retry-After: 1`) and closed; a held request beyond its limit is answered at once, as if its
// hold had run out.
struct PageServerLimits {
    // Connections served at once, each on a thread of its own.
    size_t connections = 256;
    // `?wait=` requests held at once; well below `connections`, so that held requests never
    // take every thread and pages still load.
    size_t held = 64;
};

// The loopback page server of a site's directory: HTTP on 127.0.0.1 at a port the system picks,
// each connection on a thread of its own, the serve loop on a background thread. It answers only
// requests that carry its key (request_key.h, made anew for every server) and, of those, only
// GET and HEAD, only for regular files that really lie under its directory (links leading out are
// refused), only to requests whose Host names its own address and port, and none that a browser
// marks as coming from a page of another origin. Every answer forbids content from elsewhere
// (Content-Security-Policy) and guessing at content types (X-Content-Type-Options: nosniff).
//
// Every answer for a file carries the file's version in `X-File-Version` (from its modification
// time, size and identity; "none" while there is no such file). A GET with `?wait=<version>` is
// held until the file's version differs from the one given, `longest_hold` passes or the server
// stops, and is then answered as usual: a client that is not told of site changes (a test with
// the key) follows a changing file with one open request instead of polling it. A save
// of the program's own answers it at once once the server is told of it (site_file_saved); a
// change made outside the program is seen within a second.
class PageServer {
  public:
    // Serves `paths.site_dir`, the table's files from `paths.table_dir`. Binds; throws on failure.
    explicit PageServer(const AppPaths& paths,
                        std::chrono::milliseconds longest_hold = std::chrono::seconds(25),
                        PageServerLimits limits = {});
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int port() const;

    // The key every request must carry in the header kRequestKeyHeader; any other request is
    // answered 403 before anything else is looked at.
    const std::string& request_key() const;

    // Answers `/launcher.html` with `page` from now on instead of the file: the program's own
    // page, when the site folder could not take it.
    void serve_launcher_page(std::string page);

    // The program saved a file of the site: held requests look at their files again at once.
    void site_file_saved();

    // Ends the serve loop, answers held requests at once and waits until the requests in
    // progress have ended.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct StaticServer {
    int port = 0;
    std::shared_ptr<PageServer> server;
};

StaticServer start_static_server(const AppPaths& paths,
                                 std::chrono::milliseconds longest_hold = std::chrono::seconds(25),
                                 PageServerLimits limits = {});

}  // namespace rr
