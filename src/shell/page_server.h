#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace rr {

// The loopback page server of the site directory: HTTP on 127.0.0.1 at a port the system picks,
// each connection on a thread of its own, the serve loop on a background thread. It answers only
// GET and HEAD, only for regular files that really lie under its directory (links leading out are
// refused), and only to requests whose Host names its own address and port.
//
// Every answer for a file carries the file's version in `X-File-Version` (from its modification
// time, size and identity; "none" while there is no such file). A GET with `?wait=<version>` is
// held until the file's version differs from the one given, `longest_hold` passes or the server
// stops, and is then answered as usual: a page follows a changing file with one open request
// instead of polling it.
class PageServer {
  public:
    // Binds; throws on failure.
    explicit PageServer(const std::filesystem::path& directory,
                        std::chrono::milliseconds longest_hold = std::chrono::seconds(25));
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int port() const;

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

StaticServer start_static_server(const std::filesystem::path& directory,
                                 std::chrono::milliseconds longest_hold = std::chrono::seconds(25));

}  // namespace rr
