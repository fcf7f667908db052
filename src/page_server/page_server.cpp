#include "page_server/page_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/mutex.h"
#include "page_server/connection_stream.h"
#include "page_server/connection_threads.h"
#include "page_server/request_key.h"
#include "page_server/served_paths.h"
#include "storage/app_paths.h"
#include "storage/file_version.h"
#include "storage/safe_file.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

// A save of the program's own wakes the held requests at once; for writers outside the program
// they look whether their file changed this often. Each look resolves the path and stats the
// file: two held requests looking every 20 ms cost 0.6 to 0.8 % of a core, every 250 ms still
// 0.18 %.
constexpr auto kCheckInterval = std::chrono::seconds(1);

// Files larger than this are read for every request instead of being kept in memory.
constexpr std::uintmax_t kLargestKept = 1 << 20;

// How long a connection waits for its next request before its thread is given back. A page
// reuses its connection for the files it loads one after another; when more than half the
// connection threads are taken, idle connections give theirs back soon, so that a burst of
// connections that send nothing does not keep pages out for long.
constexpr auto kKeepAlive = std::chrono::seconds(1);
constexpr auto kKeepAliveWhenCrowded = std::chrono::milliseconds(10);
constexpr size_t kMostRequestsPerConnection = 1000;

// How long a read of a request may wait for its next bytes, and an answer to be taken.
constexpr auto kReadTimeout = std::chrono::seconds(5);
constexpr auto kWriteTimeout = std::chrono::seconds(5);
// How long a request may take to arrive whole from its first byte: a client sending a byte now
// and then, each within the read timeout, would otherwise hold its connection for good.
constexpr auto kRequestDeadline = std::chrono::seconds(5);
// The most bytes a request's head (its request line and headers together) may take. The
// engine's requests take one or two KiB. The library bounds each header line, not their count:
// without this, small headers sent for the whole deadline cost hundreds of MiB.
constexpr std::size_t kLongestHead = 16 * 1024;

// Connections the system queues before they are accepted. With the library's own backlog of 5,
// in a burst of connections the others would wait for their client to try again (a second or
// more), pages among them. The build sets it (cmake/third_party.cmake); Debian's shared library
// was compiled with 5, so the socket listens again with this one after the bind.
constexpr int kBacklog = CPPHTTPLIB_LISTEN_BACKLOG;
static_assert(kBacklog >= 512, "the build sets cpp-httplib's backlog for every user of its header");

// How often a waiting connection looks whether the server is stopping.
constexpr auto kStopCheckInterval = std::chrono::milliseconds(50);

// What a connection or held request beyond the limits gets at once, before it is closed.
constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nContent-Length: 0\r\n"
    "Connection: close\r\n\r\n";

// How long the engine may keep a font. A face never changes while the program runs, and every
// start serves the site at a fresh port, a new origin that nothing cached before belongs to: a
// window opened again takes its faces from the engine's cache instead of asking for each anew.
constexpr const char* kFontCaching = "max-age=86400, immutable";

// Content-Security-Policy of every answer: everything from the page's own origin only. The
// bridge script needs nothing from it (the web view injects it and it talks to the host over
// the web channel, not the network). The launcher page carries its style and script inline in
// its one document, so for it inline code is allowed too.
constexpr const char* kPagePolicy =
    "default-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; "
    "frame-ancestors 'self'";
constexpr const char* kLauncherPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'self'";

constexpr std::string_view kJsonType = "application/json; charset=utf-8";

const char* content_type(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", kJsonType.data()},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},
        {".mp4", "video/mp4"},
        {".webm", "video/webm"},
    };
    std::string extension = utf8_from_path(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kTypes) {
        if (extension == known) return type;
    }
    return "application/octet-stream";
}

bool lies_under(const fs::path& path, const fs::path& root) {
    const auto [root_end, unused] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return root_end == root.end();
}

// The files of the site directory, the table's files among them from the folder they live in
// (AppPaths::table_dir), kept by the file a request resolves to (links followed, and on Windows
// the name's case as stored), so that the many spellings of one file share one entry.
// The content of files the program never rewrites is kept while their version is unchanged;
// JSON files are read afresh for every request.
class SiteFiles {
  public:
    struct Found {
        fs::path file;
        FileVersion version;
        std::shared_ptr<const std::string> bytes;
        const char* type;
        bool state_file;
    };

    SiteFiles(fs::path root, fs::path table_root)
        : root_(std::move(root)), table_root_(std::move(table_root)) {}

    // The version of the file a request path names; not regular when there is none inside.
    FileVersion version(const std::string& request_path) const {
        const auto located = locate(request_path);
        return located ? located->version : FileVersion{};
    }

    // The file a request path names with its content, when it is a regular file inside.
    std::optional<Found> read(const std::string& request_path) {
        const auto located = locate(request_path);
        if (!located) return std::nullopt;
        const char* type = content_type(located->file);
        // The table data file and the dictionaries are rewritten while the program runs.
        const bool state_file = type == kJsonType;
        const std::string key = utf8_from_path(located->file);
        if (auto bytes = kept(key, located->version)) {
            return Found{located->file, located->version, std::move(bytes), type, state_file};
        }
        Result<std::string> read = read_whole_file(located->file);
        if (!read.ok()) return std::nullopt;
        auto bytes = std::make_shared<const std::string>(std::move(read).value());
        if (!state_file && located->version.size <= kLargestKept) {
            keep(key, located->version, bytes);
        }
        return Found{located->file, located->version, std::move(bytes), type, state_file};
    }

  private:
    struct Entry {
        FileVersion version;
        std::shared_ptr<const std::string> bytes;
    };

    struct Located {
        fs::path file;  // resolved
        FileVersion version;
    };

    // The regular file inside the site directory that a request path names. Its version is
    // taken before any read of its content: a change in between makes the next request with
    // this version answer at once instead of holding back the new content.
    std::optional<Located> locate(const std::string& request_path) const {
        const auto relative = served_site_path(request_path);
        if (!relative) return std::nullopt;
        const fs::path& root = is_table_file(*relative) ? table_root_ : root_;
        std::error_code error;
        fs::path file = fs::canonical(root / *relative, error);
        if (error || !lies_under(file, root)) return std::nullopt;
        const FileVersion version = version_of(file);
        if (!version.regular) return std::nullopt;
        return Located{std::move(file), version};
    }

    std::shared_ptr<const std::string> kept(const std::string& key, const FileVersion& version) {
        MutexLock lock(mutex_);
        const auto known = entries_.find(key);
        if (known == entries_.end() || known->second.version != version) return nullptr;
        return known->second.bytes;
    }

    void keep(const std::string& key, const FileVersion& version,
              std::shared_ptr<const std::string> bytes) {
        MutexLock lock(mutex_);
        entries_[key] = Entry{version, std::move(bytes)};
    }

    const fs::path root_;
    const fs::path table_root_;
    Mutex mutex_;
    std::unordered_map<std::string, Entry> entries_ GUARDED_BY(mutex_);
};

// The library's server with connections served here: each accepted connection gets a thread
// from `threads` or, beyond its capacity or when no thread can be made, an immediate 503.
class SiteHttpServer final : public httplib::Server {
  public:
    explicit SiteHttpServer(size_t most_connections) : threads_(most_connections) {
        new_task_queue = [this] { return new AcceptThreadTasks(threads_); };
    }

    // Lets the system queue a burst of connections instead of dropping them. Call after bind.
    void widen_backlog() { ::listen(svr_sock_, kBacklog); }

  private:
    // The library hands each accepted connection over as a task; it is run at once, on the
    // accept thread, where `process_and_close_socket` below gives it a thread or refuses it.
    class AcceptThreadTasks : public httplib::TaskQueue {
      public:
        explicit AcceptThreadTasks(ConnectionThreads& threads) : threads_(threads) {}
        void enqueue(std::function<void()> task) override { task(); }
        void shutdown() override { threads_.wait_until_idle(); }

      private:
        ConnectionThreads& threads_;
    };

    bool process_and_close_socket(socket_t sock) override {
        if (threads_.run([this, sock] { serve_connection(sock); })) return true;
        send_some(sock, kBusyAnswer.data(), kBusyAnswer.size());
        close_connection(sock);
        return false;
    }

    void serve_connection(socket_t sock) {
        ConnectionStream stream(sock, kReadTimeout, kWriteTimeout);
        for (size_t served = 1; served <= kMostRequestsPerConnection; ++served) {
            if (!next_request_begins(stream)) break;
            stream.read_until(std::chrono::steady_clock::now() + kRequestDeadline);
            stream.read_at_most(kLongestHead);
            bool closed = false;
            // A head cut at its budget ends the connection: what follows it is more of the same.
            if (!process_request(stream, served == kMostRequestsPerConnection, closed,
                                 answer_uncompressed) ||
                closed || stream.cut()) {
                break;
            }
        }
        close_connection(sock);
    }

    // Answers are sent as stored, whatever encodings the client accepts. A library built with
    // zlib and brotli (Debian's) would otherwise compress every text answer anew, at brotli's
    // slowest setting: 60 ms of a core for the 65 KB font stylesheet, the one a page's first
    // frame waits for, and that over a loopback connection where fewer bytes save nothing.
    static void answer_uncompressed(httplib::Request& request) {
        request.headers.erase("Accept-Encoding");
    }

    // Waits for the connection's next request: false when the wait runs out or the server stops.
    bool next_request_begins(const ConnectionStream& stream) const {
        if (stream.has_buffered()) return true;
        const auto patience =
            threads_.running() * 2 > threads_.capacity() ? kKeepAliveWhenCrowded : kKeepAlive;
        const auto until = std::chrono::steady_clock::now() + patience;
        while (svr_sock_ != INVALID_SOCKET) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (socket_ready(stream.socket(), true, std::min(left, kStopCheckInterval))) {
                return true;
            }
        }
        return false;
    }

    ConnectionThreads threads_;
};

}  // namespace

struct PageServer::Impl {
    Impl(const AppPaths& paths, std::chrono::milliseconds hold, PageServerLimits limits)
        : key(make_request_key()),
          root(fs::canonical(paths.site_dir)),
          table_root(fs::canonical(paths.table_dir)),
          launcher_file(table_root / kLauncherPage),
          files(root, table_root),
          longest_hold(hold),
          most_held(limits.held),
          server(limits.connections) {}

    const std::string key;
    const fs::path root;
    const fs::path table_root;
    const fs::path launcher_file;
    SiteFiles files;
    // Answered for the launcher page instead of its file, when set.
    Mutex launcher_page_mutex;
    std::shared_ptr<const std::string> launcher_page GUARDED_BY(launcher_page_mutex);
    const std::chrono::milliseconds longest_hold;
    const size_t most_held;
    std::atomic<size_t> held_now = 0;
    SiteHttpServer server;
    int port = -1;
    std::thread serve_loop;
    std::once_flag stopped;

    // Held requests wait on `wake_signal` for a stop, a save of the program's own (counted in
    // `saves`) or their next look at the file.
    Mutex wake_mutex;
    std::condition_variable_any wake_signal;
    bool stopping GUARDED_BY(wake_mutex) = false;
    std::uint64_t saves GUARDED_BY(wake_mutex) = 0;

    // Waits until the file's version differs from `known`, the longest hold passes or the
    // server stops.
    void hold(const std::string& request_path, const std::string& known) {
        const auto until = std::chrono::steady_clock::now() + longest_hold;
        MutexLock lock(wake_mutex);
        while (!stopping) {
            // Counted before the look, so that a save during it is not missed.
            const std::uint64_t saves_before = saves;
            lock.unlock();
            if (files.version(request_path).text() != known) return;
            const auto now = std::chrono::steady_clock::now();
            if (now >= until) return;
            lock.lock();
            wake_signal.wait_until(
                lock, std::min(now + kCheckInterval, until),
                [&]() REQUIRES(wake_mutex) { return stopping || saves != saves_before; });
        }
    }

    // Holds a `?wait=` request unless `most_held` are held already. Beyond that it is answered
    // at once, as if its hold had run out: the page asks again at its own pace and so stays
    // current even while others take every place.
    void hold_within_limit(const std::string& request_path, const std::string& known) {
        const bool within_limit = held_now.fetch_add(1) < most_held;
        // The place is given back however the hold ends, an exception included: a place never
        // given back would be lost to every later request.
        const struct PlaceGivenBack {
            std::atomic<size_t>& held;
            ~PlaceGivenBack() { --held; }
        } place{held_now};
        if (within_limit) hold(request_path, known);
    }

    // Answers the request; answers whether it served the launcher page.
    bool serve(const httplib::Request& request, httplib::Response& response) {
        const bool held = request.has_param("wait");
        if (held) hold_within_limit(request.path, request.get_param_value("wait"));
        const auto found = files.read(request.path);
        response.set_header("X-File-Version", found ? found->version.text() : "none");
        // Table state and dictionaries change while pages follow them: never answer from a cache.
        if (held || (found && found->state_file)) response.set_header("Cache-Control", "no-store");
        if (auto page = launcher_page_instead(request.path)) {
            response.status = 200;
            response.set_content(*page, content_type(launcher_file));
            return true;
        }
        if (!found) {
            response.status = 404;
            return false;
        }
        if (std::string_view(found->type).starts_with("font/")) {
            response.set_header("Cache-Control", kFontCaching);
        }
        response.status = 200;
        response.set_content(*found->bytes, found->type);
        return found->file == launcher_file;
    }

    // The page in memory that answers a request for the launcher page, if one is set.
    std::shared_ptr<const std::string> launcher_page_instead(const std::string& request_path) {
        const auto relative = served_site_path(request_path);
        if (!relative || *relative != launcher_file.filename()) return nullptr;
        MutexLock lock(launcher_page_mutex);
        return launcher_page;
    }

    // Sets the status of a request that is not served; answers whether it is one.
    bool refused(const httplib::Request& request, httplib::Response& response) const {
        // Only the program's own engine knows the key: any other client, on this machine or
        // in another account, learns nothing, not even which files exist.
        if (!is_request_key(request.get_header_value(kRequestKeyHeader), key)) {
            response.status = 403;
            return true;
        }
        if (request.method != "GET" && request.method != "HEAD") {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            return true;
        }
        // Another name for this address could be a page elsewhere rebinding its own name to us.
        const std::string host = request.get_header_value("Host");
        const std::string port_text = ":" + std::to_string(port);
        if (host != "127.0.0.1" + port_text && host != "localhost" + port_text) {
            response.status = 403;
            return true;
        }
        // A browser marks what a page of another origin asks: such a page may not hold requests
        // here or probe what the site directory holds. Another port of this address is the same
        // site but still another origin, so only the program's own pages and direct requests
        // (no mark, "same-origin", "none") are answered.
        const std::string fetch_site = request.get_header_value("Sec-Fetch-Site");
        if (!fetch_site.empty() && fetch_site != "same-origin" && fetch_site != "none") {
            response.status = 403;
            return true;
        }
        return false;
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        const bool launcher = !refused(request, response) && serve(request, response);
        set_policy(response, launcher);
    }

    static void set_policy(httplib::Response& response, bool launcher) {
        response.set_header("Content-Security-Policy", launcher ? kLauncherPolicy : kPagePolicy);
        response.set_header("X-Content-Type-Options", "nosniff");
    }

    // A request whose answer failed on the way gets a plain 500 with the policy, and nothing of
    // the failure or of what was set before it: the library would otherwise put the
    // exception's text in a header.
    static void answer_failure(httplib::Response& response) {
        response.status = 500;
        response.headers.clear();
        response.body.clear();
        set_policy(response, false);
    }
};

PageServer::PageServer(const AppPaths& paths, std::chrono::milliseconds longest_hold,
                       PageServerLimits limits)
    : impl_(std::make_unique<Impl>(paths, longest_hold, limits)) {
    SiteHttpServer& server = impl_->server;
    server.set_tcp_nodelay(true);
    // What the answers announce of the connection's life; serve_connection keeps to it.
    server.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(kKeepAlive).count());
    server.set_keep_alive_max_count(kMostRequestsPerConnection);
    // Every request is answered here, before the library's routing (a pattern match per
    // request) and before any body is read.
    server.set_pre_routing_handler([impl = impl_.get()](const auto& request, auto& response) {
        impl->answer(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_exception_handler(
        [](const auto&, auto& response, std::exception_ptr) { Impl::answer_failure(response); });
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port < 0) throw std::runtime_error("the page server cannot bind to 127.0.0.1");
    server.widen_backlog();
    impl_->serve_loop = std::thread([&server] { server.listen_after_bind(); });
    // A stop that came before the loop runs would be lost and leave the loop running.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
    stop();
}

int PageServer::port() const {
    return impl_->port;
}

const std::string& PageServer::request_key() const {
    return impl_->key;
}

void PageServer::serve_launcher_page(std::string page) {
    MutexLock lock(impl_->launcher_page_mutex);
    impl_->launcher_page = std::make_shared<const std::string>(std::move(page));
}

void PageServer::site_file_saved() {
    {
        MutexLock lock(impl_->wake_mutex);
        ++impl_->saves;
    }
    impl_->wake_signal.notify_all();
}

void PageServer::stop() {
    std::call_once(impl_->stopped, [this] {
        {
            MutexLock lock(impl_->wake_mutex);
            impl_->stopping = true;
        }
        impl_->wake_signal.notify_all();
        impl_->server.stop();
        if (impl_->serve_loop.joinable()) impl_->serve_loop.join();
    });
}

StaticServer start_static_server(const AppPaths& paths, std::chrono::milliseconds longest_hold,
                                 PageServerLimits limits) {
    auto server = std::make_shared<PageServer>(paths, longest_hold, limits);
    return StaticServer{server->port(), server};
}

}  // namespace rr
