#pragma once

#include <filesystem>
#include <memory>

namespace rr {

// The loopback page server of the site directory: HTTP on 127.0.0.1 at a port the system picks,
// each request on a thread of its own, the serve loop on a background thread. It answers only GET
// and HEAD, only for regular files that really lie under its directory (links leading out are
// refused), and only to requests whose Host names its own address and port.
class PageServer {
  public:
    explicit PageServer(const std::filesystem::path& directory);  // binds; throws on failure
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int port() const;

    // Ends the serve loop and waits until it and the requests in progress have ended.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct StaticServer {
    int port = 0;
    std::shared_ptr<PageServer> server;
};

StaticServer start_static_server(const std::filesystem::path& directory);

}  // namespace rr
