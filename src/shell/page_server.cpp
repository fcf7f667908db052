#include "shell/page_server.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "shell/file_version.h"
#include "storage/safe_file.h"
#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

// How often a held request looks whether its file changed: a stat is a few microseconds.
constexpr auto kCheckInterval = std::chrono::milliseconds(20);

// Files larger than this are read for every request instead of being kept in memory.
constexpr std::uintmax_t kLargestKept = 1 << 20;

// Runs every request on a thread of its own (so held requests never keep others waiting);
// shutdown waits for the ones still running.
class ThreadPerRequest : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            ++running_;
        }
        std::thread([this, task = std::move(task)]() mutable {
            task();
            task = nullptr;
            std::lock_guard lock(mutex_);
            --running_;
            idle_.notify_all();
        }).detach();
    }

    void shutdown() override {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return running_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable idle_;
    size_t running_ = 0;
};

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

// The path below the site directory that a request path names, judged by its text alone:
// nothing for a path that climbs out or holds a character no site file name has.
std::optional<fs::path> site_relative(const std::string& request_path) {
    if (request_path.empty() || request_path.front() != '/') return std::nullopt;
    if (request_path.find_first_of(std::string("\\\0:", 3)) != std::string::npos) {
        return std::nullopt;
    }
    fs::path relative;
    size_t start = 1;
    while (start <= request_path.size()) {
        size_t end = request_path.find('/', start);
        if (end == std::string::npos) end = request_path.size();
        const std::string segment = request_path.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= path_from_utf8(segment);
        start = end + 1;
    }
    return relative;
}

// The files of the site directory by request path. Resolving a path to check that it really
// lies inside costs a system call per path part, so each file's check is remembered with its
// version and made again only when the version changes; so is the content of files the program
// never rewrites. JSON files are read afresh for every request.
class SiteFiles {
  public:
    struct Found {
        FileVersion version;
        std::shared_ptr<const std::string> bytes;
        const char* type;
        bool state_file;
    };

    explicit SiteFiles(fs::path root) : root_(std::move(root)) {}

    // The version of the file a request path names; not regular when there is none inside.
    FileVersion version(const std::string& request_path) {
        const auto located = locate(request_path);
        if (!located) return {};
        if (!kept(*located)) {
            if (!inside(located->file)) return {};
            keep(*located, nullptr);
        }
        return located->version;
    }

    // The file a request path names with its content, when it is a regular file inside.
    std::optional<Found> read(const std::string& request_path) {
        const auto located = locate(request_path);
        if (!located) return std::nullopt;
        const char* type = content_type(located->file);
        // The table data file and the dictionaries are rewritten while the program runs.
        const bool state_file = type == kJsonType;
        const auto entry = kept(*located);
        if (entry && entry->bytes) return Found{located->version, entry->bytes, type, state_file};
        if (!entry && !inside(located->file)) return std::nullopt;
        FileRead read = read_whole_file(located->file);
        if (read.status != ReadStatus::ok) return std::nullopt;
        auto bytes = std::make_shared<const std::string>(std::move(read.bytes));
        keep(*located, !state_file && located->version.size <= kLargestKept ? bytes : nullptr);
        return Found{located->version, std::move(bytes), type, state_file};
    }

  private:
    struct Entry {
        FileVersion version;
        std::shared_ptr<const std::string> bytes;  // null: read afresh each time
    };

    struct Located {
        fs::path file;
        std::string key;
        FileVersion version;
    };

    // The regular file a request path names, links not yet checked. Its version is taken before
    // any read of its content: a change in between makes the next request with this version
    // answer at once instead of holding back the new content.
    std::optional<Located> locate(const std::string& request_path) const {
        const auto relative = site_relative(request_path);
        if (!relative) return std::nullopt;
        Located located{root_ / *relative, utf8_from_path(*relative), {}};
        located.version = version_of(located.file);
        if (!located.version.regular) return std::nullopt;
        return located;
    }

    // What is remembered of a file, as long as its version is unchanged.
    std::optional<Entry> kept(const Located& located) {
        std::lock_guard lock(mutex_);
        const auto known = entries_.find(located.key);
        if (known == entries_.end() || known->second.version != located.version) {
            return std::nullopt;
        }
        return known->second;
    }

    void keep(const Located& located, std::shared_ptr<const std::string> bytes) {
        std::lock_guard lock(mutex_);
        entries_[located.key] = Entry{located.version, std::move(bytes)};
    }

    // Whether the file, links resolved, lies under the site directory.
    bool inside(const fs::path& file) const {
        std::error_code error;
        const fs::path resolved = fs::canonical(file, error);
        return !error && lies_under(resolved, root_);
    }

    const fs::path root_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace

struct PageServer::Impl {
    explicit Impl(const fs::path& directory, std::chrono::milliseconds hold)
        : root(fs::canonical(directory)), files(root), longest_hold(hold) {}

    const fs::path root;
    SiteFiles files;
    const std::chrono::milliseconds longest_hold;
    httplib::Server server;
    int port = -1;
    std::thread serve_loop;
    std::once_flag stopped;

    std::mutex stop_mutex;
    std::condition_variable stop_signal;
    bool stopping = false;

    // Waits until the file's version differs from `known`, the longest hold passes or the
    // server stops.
    void hold(const std::string& request_path, const std::string& known) {
        const auto until = std::chrono::steady_clock::now() + longest_hold;
        while (files.version(request_path).text() == known) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= until) return;
            std::unique_lock lock(stop_mutex);
            if (stop_signal.wait_until(lock, std::min(now + kCheckInterval, until),
                                       [this] { return stopping; })) {
                return;
            }
        }
    }

    void serve(const httplib::Request& request, httplib::Response& response) {
        const bool held = request.has_param("wait");
        if (held) hold(request.path, request.get_param_value("wait"));
        const auto found = files.read(request.path);
        response.set_header("X-File-Version", found ? found->version.text() : "none");
        // Table state and dictionaries change while pages follow them: never answer from a cache.
        if (held || (found && found->state_file)) response.set_header("Cache-Control", "no-store");
        if (!found) {
            response.status = 404;
            return;
        }
        response.status = 200;
        response.set_content(*found->bytes, found->type);
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        if (request.method != "GET" && request.method != "HEAD") {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            return;
        }
        // Another name for this address could be a page elsewhere rebinding its own name to us.
        const std::string host = request.get_header_value("Host");
        const std::string port_text = ":" + std::to_string(port);
        if (host != "127.0.0.1" + port_text && host != "localhost" + port_text) {
            response.status = 403;
            return;
        }
        serve(request, response);
    }
};

PageServer::PageServer(const fs::path& directory, std::chrono::milliseconds longest_hold)
    : impl_(std::make_unique<Impl>(directory, longest_hold)) {
    httplib::Server& server = impl_->server;
    server.new_task_queue = [] { return new ThreadPerRequest; };
    server.set_tcp_nodelay(true);
    // Stopping waits for connections that are kept open; a page that polls keeps its own alive.
    server.set_keep_alive_timeout(1);
    // A polling page reuses its connection instead of opening a new one (and a new thread)
    // every few requests.
    server.set_keep_alive_max_count(1000);
    // Every request is answered here, before the library's routing (a pattern match per
    // request) and before any body is read.
    server.set_pre_routing_handler([impl = impl_.get()](const auto& request, auto& response) {
        impl->answer(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port < 0) throw std::runtime_error("the page server cannot bind to 127.0.0.1");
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

void PageServer::stop() {
    std::call_once(impl_->stopped, [this] {
        {
            std::lock_guard lock(impl_->stop_mutex);
            impl_->stopping = true;
        }
        impl_->stop_signal.notify_all();
        impl_->server.stop();
        if (impl_->serve_loop.joinable()) impl_->serve_loop.join();
    });
}

StaticServer start_static_server(const fs::path& directory,
                                 std::chrono::milliseconds longest_hold) {
    auto server = std::make_shared<PageServer>(directory, longest_hold);
    return StaticServer{server->port(), server};
}

}  // namespace rr
