#include "shell/page_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "storage/safe_file.h"
#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

// Runs every request on a thread of its own; shutdown waits for the ones still running.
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

std::string content_type(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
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

// The file a request path names, when it is a regular file really inside `root` (canonical).
std::optional<fs::path> file_for(const std::string& request_path, const fs::path& root) {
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
    std::error_code error;
    const fs::path file = fs::canonical(root / relative, error);
    if (error || !lies_under(file, root) || !fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

}  // namespace

struct PageServer::Impl {
    fs::path root;
    httplib::Server server;
    int port = -1;
    std::thread serve_loop;
    std::once_flag stopped;

    void serve(const httplib::Request& request, httplib::Response& response) const {
        const auto file = file_for(request.path, root);
        if (!file) {
            response.status = 404;
            return;
        }
        FileRead read = read_whole_file(*file);
        if (read.status != ReadStatus::ok) {
            response.status = 404;
            return;
        }
        // Table state and dictionaries change while pages poll them: never answer from a cache.
        if (file->extension() == ".json") response.set_header("Cache-Control", "no-store");
        response.set_content(std::move(read.bytes), content_type(*file));
    }

    httplib::Server::HandlerResponse screen(const httplib::Request& request,
                                            httplib::Response& response) const {
        if (request.method != "GET" && request.method != "HEAD") {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Another name for this address could be a page elsewhere rebinding its own name to us.
        const std::string host = request.get_header_value("Host");
        const std::string port_text = ":" + std::to_string(port);
        if (host != "127.0.0.1" + port_text && host != "localhost" + port_text) {
            response.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }
};

PageServer::PageServer(const fs::path& directory) : impl_(std::make_unique<Impl>()) {
    impl_->root = fs::canonical(directory);
    httplib::Server& server = impl_->server;
    server.new_task_queue = [] { return new ThreadPerRequest; };
    server.set_tcp_nodelay(true);
    // Stopping waits for connections that are kept open; a page that polls keeps its own alive.
    server.set_keep_alive_timeout(1);
    // A polling page reuses its connection instead of opening a new one (and a new thread)
    // every few requests.
    server.set_keep_alive_max_count(1000);
    server.set_pre_routing_handler([impl = impl_.get()](const auto& request, auto& response) {
        return impl->screen(request, response);
    });
    server.Get(".*", [impl = impl_.get()](const auto& request, auto& response) {
        impl->serve(request, response);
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
        impl_->server.stop();
        if (impl_->serve_loop.joinable()) impl_->serve_loop.join();
    });
}

StaticServer start_static_server(const fs::path& directory) {
    auto server = std::make_shared<PageServer>(directory);
    return StaticServer{server->port(), server};
}

}  // namespace rr
