#include "page_server/page_server.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <fstream>
#include <future>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "page_server/request_key.h"
#include "site_state/site.h"
#include "storage/safe_file.h"
#include "storage/save_listener.h"
#include "temp_dir.h"
#include "test_socket.h"

namespace {

// One HTTP exchange over a raw socket, so request paths reach the server exactly as written.
std::optional<std::string> exchange(const char* address, int port, const std::string& request) {
    const Socket sock = connect_to(address, port);
    if (sock == kNoSocket) return std::nullopt;
    send_all(sock, request);
    std::string reply;
    char buffer[4096];
    for (int n; (n = static_cast<int>(recv(sock, buffer, sizeof buffer, 0))) > 0;) {
        reply.append(buffer, static_cast<size_t>(n));
    }
    close_socket(sock);
    return reply;
}

// The head lines that name a server's own address and carry its key, as its engine's requests
// do (without the line end).
std::string own_lines_of(const rr::StaticServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port) + "\r\n" + rr::kRequestKeyHeader +
           ": " + server.server->request_key();
}

// The whole reply of `server` to a GET of `target` as its engine asks, on a connection of its own.
std::string get_from(const rr::StaticServer& server, const std::string& target) {
    return exchange("127.0.0.1", server.port,
                    "GET " + target + " HTTP/1.1\r\n" + own_lines_of(server) +
                        "\r\nConnection: close\r\n\r\n")
        .value_or("");
}

// Everything the server sends until it closes the connection or is silent for `patience`.
std::string read_until_closed(Socket sock, std::chrono::seconds patience) {
    set_receive_timeout(sock, patience);
    std::string reply;
    char buffer[4096];
    for (int n; (n = static_cast<int>(recv(sock, buffer, sizeof buffer, 0))) > 0;) {
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
}

// Connections that send half a request and then nothing.
std::vector<Socket> slow_clients(int port, int count) {
    std::vector<Socket> slow;
    for (int i = 0; i < count; ++i) {
        const Socket sock = connect_to("127.0.0.1", port);
        EXPECT_NE(sock, kNoSocket);
        send_all(sock, "GET /launcher.html HTTP/1.1\r\nHost: 127.0");
        slow.push_back(sock);
    }
    return slow;
}

class PageServerTest : public testing::Test {
  protected:
    PageServerTest() {
        std::filesystem::create_directories(site_ / "languages");
        std::filesystem::create_directories(site_ / "js");
        write(site_ / "launcher.html", "<!DOCTYPE html>launcher");
        write(site_ / "velmoran.json", "{}");
        write(site_ / "languages" / "persian.json", "{\"a\": \"b\"}");
        write(site_ / "js" / "page.js", "void 0;");
        write(dir_.path() / "secret.txt", "secret");
        // Windows builds of the standard library may not make links; the cases with links
        // then name files that do not exist.
        std::error_code no_links;
        std::filesystem::create_directory_symlink(dir_.path(), site_ / "outside", no_links);
        std::filesystem::create_symlink(dir_.path() / "secret.txt", site_ / "js" / "secret-link.js",
                                        no_links);
        std::filesystem::create_symlink(site_ / "js" / "page.js", site_ / "js" / "inside-link.js",
                                        no_links);
        links_made_ = !no_links;
        server_ = start();
    }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string request(const std::string& method, const std::string& target,
                        std::optional<std::string> host = std::nullopt) {
        const std::string host_line = host.value_or("127.0.0.1:" + std::to_string(server_.port));
        return exchange("127.0.0.1", server_.port,
                        method + " " + target + " HTTP/1.1\r\nHost: " + host_line + "\r\n" +
                            rr::kRequestKeyHeader + ": " + server_.server->request_key() +
                            "\r\nConnection: close\r\n\r\n")
            .value_or("");
    }

    static std::string status(const std::string& reply) { return reply.substr(0, 12); }

    static std::string body(const std::string& reply) {
        const size_t end = reply.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : reply.substr(end + 4);
    }

    static std::string version(const std::string& reply) {
        const std::string name = "\r\nX-File-Version: ";
        const size_t start = reply.find(name);
        if (start == std::string::npos) return {};
        const size_t from = start + name.size();
        return reply.substr(from, reply.find("\r\n", from) - from);
    }

    // A request held by the server, answered on another thread; with the time it took.
    struct Held {
        std::future<std::string> reply;
        std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();

        std::chrono::milliseconds waited() const {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - asked);
        }
    };

    Held hold(const std::string& target) {
        return Held{
            std::async(std::launch::async, [this, target] { return request("GET", target); })};
    }

    static bool still_held(const Held& held) {
        return held.reply.wait_for(std::chrono::milliseconds(300)) == std::future_status::timeout;
    }

    std::string own_lines() const { return own_lines_of(server_); }

    // Sends raw bytes on a fresh connection and answers what comes back before the server
    // closes it (or stays silent past its own read timeout).
    std::string raw(const std::string& bytes) const {
        const Socket sock = connect_to("127.0.0.1", server_.port);
        send_all(sock, bytes);
        std::string reply = read_until_closed(sock, std::chrono::seconds(8));
        close_socket(sock);
        return reply;
    }

    void expect_still_serving() {
        EXPECT_EQ(status(request("GET", "/launcher.html")), "HTTP/1.1 200");
    }

    // Starts a page server on the site and has it told of the site's saves, as the program does.
    rr::StaticServer start(std::chrono::milliseconds longest_hold = std::chrono::seconds(25),
                           rr::PageServerLimits limits = {}) {
        rr::StaticServer started =
            rr::start_static_server(program_site_.paths(), longest_hold, limits);
        told_of_saves_.emplace_back(
            program_site_.listeners(),
            [server = started.server](const std::filesystem::path&) { server->site_file_saved(); });
        return started;
    }

    // A save of the program's own: its site's listeners are told, as the table file and the
    // dictionaries tell them.
    rr::Status save(const std::filesystem::path& file, const std::string& text) {
        rr::Status saved = rr::write_whole_file_atomically(file, text);
        if (saved.ok()) program_site_.listeners().tell(file);
        return saved;
    }

    // The page server needs only the site directory of a site, which holds the table's files.
    static rr::AppPaths site_in(const std::filesystem::path& site_dir) {
        rr::AppPaths paths;
        paths.site_dir = site_dir;
        paths.table_dir = site_dir;
        return paths;
    }

    TempDir dir_;
    const std::filesystem::path site_ = dir_.path() / "site";
    rr::Site program_site_{site_in(site_)};
    std::list<rr::SaveListener> told_of_saves_;
    bool links_made_ = false;
    rr::StaticServer server_;
};

TEST_F(PageServerTest, ServesLauncherPageAsHtml) {
    const std::string reply = request("GET", "/launcher.html");
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    EXPECT_NE(reply.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_TRUE(reply.ends_with("\r\n\r\n<!DOCTYPE html>launcher"));
    EXPECT_EQ(reply.find("Cache-Control"), std::string::npos);
}

// With the table's files in a folder of their own (AppPaths::table_dir), those come from there
// and the pages from the site directory, at the same addresses.
TEST(PageServerTableDir, ServesTheTablesFilesFromTheirOwnFolder) {
    TempDir dir;
    const rr::AppPaths paths = rr::make_app_paths(dir.path(), dir.path() / "table");
    for (const auto& folder : {paths.site_dir / "languages", paths.site_dir / "journal",
                               paths.table_dir / "languages", paths.table_dir / "journal"})
        std::filesystem::create_directories(folder);
    struct File {
        std::string below_site;
        bool table_file;
    };
    const File files[] = {{"launcher.html", true},
                          {"velmoran.json", true},
                          {"languages/persian.json", true},
                          {"journal/2026-12-15.jsonl", true},
                          {"user.html", false},
                          {"chip.ico", false}};
    for (const File& file : files) {
        std::ofstream(paths.site_dir / file.below_site, std::ios::binary) << "site";
        std::ofstream(paths.table_dir / file.below_site, std::ios::binary) << "table";
    }
    const rr::StaticServer server = rr::start_static_server(paths);
    for (const File& file : files) {
        SCOPED_TRACE(file.below_site);
        const std::string reply = get_from(server, "/" + file.below_site);
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200");
        EXPECT_TRUE(reply.ends_with(file.table_file ? "\r\n\r\ntable" : "\r\n\r\nsite"));
    }
}

// The launcher page the site folder could not take is answered from memory, under each spelling
// of its name and with its own policy, however old the file there is or whether there is one.
TEST_F(PageServerTest, TheLauncherPageInMemoryIsAnsweredInsteadOfItsFile) {
    server_.server->serve_launcher_page("<!DOCTYPE html>from memory");
    for (const bool file_there : {true, false}) {
        if (!file_there) std::filesystem::remove(site_ / "launcher.html");
        for (const char* target : {"/launcher.html", "/%6Cauncher.html", "/./launcher.html"}) {
            SCOPED_TRACE(std::string(target) + (file_there ? " (old file there)" : " (no file)"));
            const std::string reply = request("GET", target);
            EXPECT_EQ(status(reply), "HTTP/1.1 200");
            EXPECT_NE(reply.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
            EXPECT_NE(reply.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
            EXPECT_TRUE(reply.ends_with("\r\n\r\n<!DOCTYPE html>from memory"));
        }
    }
    // Every other file still comes from the folder.
    EXPECT_TRUE(request("GET", "/js/page.js").ends_with("\r\n\r\nvoid 0;"));
    EXPECT_EQ(status(request("GET", "/user.html")), "HTTP/1.1 404");
}

TEST_F(PageServerTest, StateFilesAreNeverCached) {
    for (const char* target : {"/velmoran.json", "/languages/persian.json"}) {
        SCOPED_TRACE(target);
        const std::string reply = request("GET", target);
        EXPECT_EQ(status(reply), "HTTP/1.1 200");
        EXPECT_NE(reply.find("Cache-Control: no-store\r\n"), std::string::npos);
        EXPECT_NE(reply.find("Content-Type: application/json"), std::string::npos);
    }
}

// A face never changes while the program runs and each start has a fresh origin: the engine
// may keep it, so that a window opened again asks for none. Nothing else is kept.
TEST_F(PageServerTest, OnlyFontsMayBeKeptByTheEngine) {
    std::filesystem::create_directories(site_ / "fonts");
    write(site_ / "fonts" / "face.woff2", "wOF2");
    const std::string font = request("GET", "/fonts/face.woff2");
    EXPECT_EQ(status(font), "HTTP/1.1 200");
    EXPECT_NE(font.find("Cache-Control: max-age=86400, immutable\r\n"), std::string::npos);
    for (const char* target : {"/launcher.html", "/js/page.js"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(request("GET", target).find("Cache-Control"), std::string::npos);
    }
}

// Compressing is all cost on a loopback connection: answers go as stored, whatever the
// client accepts.
TEST_F(PageServerTest, AnswersAreSentAsStored) {
    std::string text;
    for (int rule = 0; rule < 100; ++rule)
        text += ".r" + std::to_string(rule) + " { color: red; }\n";
    std::filesystem::create_directories(site_ / "css");
    write(site_ / "css" / "page.css", text);
    for (const char* target : {"/css/page.css", "/launcher.html", "/velmoran.json"}) {
        SCOPED_TRACE(target);
        const std::string reply = raw(std::string("GET ") + target + " HTTP/1.1\r\n" + own_lines() +
                                      "\r\nAccept-Encoding: gzip, deflate, br\r\n"
                                      "Connection: close\r\n\r\n");
        EXPECT_EQ(status(reply), "HTTP/1.1 200");
        EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos);
    }
    const std::string css = raw("GET /css/page.css HTTP/1.1\r\n" + own_lines() +
                                "\r\nAccept-Encoding: br\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(body(css) == text) << "the stylesheet came back altered";
}

TEST_F(PageServerTest, HeadAnswersWithoutBody) {
    const std::string reply = request("HEAD", "/js/page.js");
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    EXPECT_NE(reply.find("Content-Type: text/javascript"), std::string::npos);
    EXPECT_TRUE(reply.ends_with("\r\n\r\n"));
}

TEST_F(PageServerTest, OnlyRegularFilesInsideTheSiteDirectory) {
    struct Case {
        const char* target;
        const char* status;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/js/inside-link.js", links_made_ ? "HTTP/1.1 200" : "HTTP/1.1 404"},
             {"/missing.html", "HTTP/1.1 404"},
             {"/", "HTTP/1.1 404"},
             {"/languages", "HTTP/1.1 404"},
             {"/js/secret-link.js", "HTTP/1.1 404"},
             {"/outside/secret.txt", "HTTP/1.1 404"},
         }) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(status(request("GET", c.target)), c.status);
    }
}

TEST_F(PageServerTest, OnlyTheKindsOfFilePagesUseAreServed) {
    namespace fs = std::filesystem;
    for (const char* folder : {"css", "data", "journal", "fonts"})
        fs::create_directories(site_ / folder);
    // Every file below exists; only those the pages use are served.
    struct Case {
        const char* file;
        bool served;
    };
    const Case cases[] = {
        {"user.html", true},
        {"monitor.html", true},
        {"edittranslate.html", true},
        {"launcher.html", true},
        {"chip.ico", true},
        {"velmoran.json", true},
        {"js/page.mjs", true},
        {"js/page.js", true},
        {"css/base.css", true},
        {"data/red-numbers.json", true},
        {"languages/persian.json", true},
        {"journal/2026-01-01.jsonl", true},
        {"fonts/Vazirmatn.woff2", true},
        // the program's own files, temporary and kept aside
        {"roulette-remote.lock", false},
        {"velmoran.json.corrupt-1765000000", false},
        {"velmoran.json.tmp-12-1", false},
        {"journal-pending.jsonl", false},
        {"languages/persian.json.corrupt-1765000000-2", false},
        {"languages/persian.json.tmp-12-3", false},
        // other kinds and places
        {"notes.txt", false},
        {"other.html", false},
        {"other.json", false},
        {"js/notes.txt", false},
        {"css/page.mjs", false},
        {"fonts/Vazirmatn.ttf", false},
        {"journal/2026-01-01.json", false},
        {"languages/persian.json.bak", false},
        {"js/.mjs", false},
        {"data/sub/table.json", false},
    };
    for (const Case& c : cases) {
        fs::create_directories((site_ / c.file).parent_path());
        write(site_ / c.file, "x");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(status(request("GET", std::string("/") + c.file)),
                  c.served ? "HTTP/1.1 200" : "HTTP/1.1 404");
    }
}

TEST_F(PageServerTest, WindowsDeviceNamesAndNamesWindowsWouldCutAreRefused) {
    // Refused by their text before any file is opened: on Windows these names open a device
    // (and wait on it) or another file than the one named. Elsewhere they are files like any
    // other, made here, so only the rule refuses them.
    struct Case {
        const char* target;
        const char* file;
    };
    const Case cases[] = {
        {"/js/CON.mjs", "js/CON.mjs"},
        {"/js/con.mjs", "js/con.mjs"},
        {"/languages/NUL.json", "languages/NUL.json"},
        {"/languages/nul%20.json", "languages/nul .json"},
        {"/languages/Nul.dictionary.json", "languages/Nul.dictionary.json"},
        {"/css/PRN.css", "css/PRN.css"},
        {"/css/aux.css", "css/aux.css"},
        {"/js/COM1.mjs", "js/COM1.mjs"},
        {"/js/com9.js", "js/com9.js"},
        {"/js/LPT1.mjs", "js/LPT1.mjs"},
        {"/js/lpt0.mjs", "js/lpt0.mjs"},
        {"/js/COM%C2%B9.mjs", "js/COM\u00b9.mjs"},
        {"/js/CONIN$.mjs", "js/CONIN$.mjs"},
        {"/js/conout$.mjs", "js/conout$.mjs"},
        {"/js/page.mjs.", "js/page.mjs."},
        {"/js/page.mjs%20", "js/page.mjs "},
        {"/velmoran.json.", "velmoran.json."},
        {"/js./page.js", "js./page.js"},
        {"/js%20/page.js", "js /page.js"},
        {"/NUL", nullptr},
        {"/js/CON/page.js", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
#ifndef _WIN32
        if (c.file) {
            std::filesystem::create_directories((site_ / c.file).parent_path());
            write(site_ / c.file, "x");
        }
#endif
        EXPECT_EQ(status(request("GET", c.target)), "HTTP/1.1 404");
    }
    // Names that only look alike are files like any other.
    for (const char* name : {"console.mjs", "com10.mjs", "lpt.mjs", "null.mjs"}) {
        SCOPED_TRACE(name);
        write(site_ / "js" / name, "x");
        EXPECT_EQ(status(request("GET", std::string("/js/") + name)), "HTTP/1.1 200");
    }
    expect_still_serving();
}

TEST_F(PageServerTest, TraversalIsRefused) {
    for (const char* target : {
             "/../secret.txt",
             "/js/../../secret.txt",
             "/%2e%2e/secret.txt",
             "/%2E%2E/secret.txt",
             "/..%2fsecret.txt",
             "/js/..%2F..%2Fsecret.txt",
             "/..%5csecret.txt",
             "/js\\..\\..\\secret.txt",
             "/%2e%2e%5csecret.txt",
             "/.%2e/secret.txt",
             "//etc/passwd",
         }) {
        SCOPED_TRACE(target);
        const std::string reply = request("GET", target);
        EXPECT_EQ(status(reply), "HTTP/1.1 404") << reply;
        EXPECT_EQ(reply.find("secret"), std::string::npos);
        expect_still_serving();
    }
}

TEST_F(PageServerTest, ForeignHostIsRefused) {
    const std::string port = std::to_string(server_.port);
    EXPECT_EQ(status(request("GET", "/launcher.html", "localhost:" + port)), "HTTP/1.1 200");
    for (const std::string& host :
         std::vector<std::string>{"attacker.example:" + port, "127.0.0.1",
                                  "127.0.0.1:" + std::to_string(server_.port + 1), "localhost",
                                  "127.0.0.1:" + port + ".attacker.example", std::string()}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(status(request("GET", "/launcher.html", host)), "HTTP/1.1 403");
    }
}

TEST_F(PageServerTest, OnlyGetAndHead) {
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(status(request(method, "/velmoran.json")), "HTTP/1.1 405");
    }
}

TEST_F(PageServerTest, MalformedRequestsAreRefusedAndServingGoesOn) {
    const std::string host = own_lines() + "\r\n";
    struct Case {
        std::string bytes;
        const char* status;
    };
    for (const Case& c : std::vector<Case>{
             {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
             {"\r\n\r\n", "HTTP/1.1 400"},
             {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 20),
              "HTTP/1.1 400"},
             {"GET\r\n\r\n", "HTTP/1.1 400"},
             {"GET /launcher.html\r\n\r\n", "HTTP/1.1 400"},
             {"GET /launcher.html HTTP/1.1 extra\r\n" + host + "\r\n", "HTTP/1.1 400"},
             {"GET launcher.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404"},
             {"GET /launcher.html%00.txt HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404"},
             {"GET /launcher.html\0 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 400"},
             {"GET /%zz%2 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404"},
             {"GET /" + std::string(10000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 414"},
             {"BREW /launcher.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 400"},
             {"TRACE /launcher.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 405"},
             {"CONNECT 127.0.0.1:22 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 405"},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 80)));
        const std::string reply = raw(c.bytes);
        EXPECT_EQ(status(reply), c.status) << reply.substr(0, 200);
        EXPECT_EQ(reply.find("launcher"), std::string::npos);
        expect_still_serving();
    }
}

TEST_F(PageServerTest, HugeHeadersAreRefused) {
    const std::string start = "GET /launcher.html HTTP/1.1\r\n" + own_lines() + "\r\n";
    for (const std::string& headers : {"X-Big: " + std::string(100000, 'b') + "\r\n",
                                       "Cookie: " + std::string(1 << 20, 'c') + "\r\n"}) {
        SCOPED_TRACE(headers.size());
        const std::string reply = raw(start + headers + "\r\n");
        EXPECT_EQ(status(reply), "HTTP/1.1 400") << reply.substr(0, 200);
        expect_still_serving();
    }
}

// The library keeps a request's head in memory whole, bounding each line but not their number:
// the head is cut at 16 KiB, however its bytes come, and the connection ends there.
TEST_F(PageServerTest, RequestHeadsAreCutAtTheirBudget) {
    const std::string start = "GET /launcher.html HTTP/1.1\r\n" + own_lines() + "\r\n";
    std::string small_headers;
    for (int i = 0; i < 25000; ++i) small_headers += "a:b\r\n";
    std::string long_lines;
    for (int i = 0; i < 4; ++i) long_lines += "X-Long: " + std::string(5000, 'l') + "\r\n";
    for (const std::string& bytes :
         {start + small_headers + "\r\n", start + long_lines + "\r\n",
          "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n" + own_lines() + "\r\n\r\n"}) {
        SCOPED_TRACE(bytes.size());
        const auto asked = std::chrono::steady_clock::now();
        const Socket sock = connect_to("127.0.0.1", server_.port);
        send_all(sock, bytes);
        // Answered 400 or, should the close come first, not at all; then closed at once.
        const std::string reply = read_until_closed(sock, std::chrono::seconds(8));
        close_socket(sock);
        EXPECT_TRUE(reply.empty() || status(reply) == "HTTP/1.1 400") << reply.substr(0, 200);
        EXPECT_EQ(reply.find("launcher"), std::string::npos);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
        expect_still_serving();
    }
    // A head within the budget is served: 100 headers of 100 bytes.
    std::string headers;
    for (int i = 0; i < 100; ++i)
        headers += "X-H" + std::to_string(i) + ": " + std::string(90, 'h') + "\r\n";
    EXPECT_EQ(status(raw(start + headers + "Connection: close\r\n\r\n")), "HTTP/1.1 200");
}

TEST_F(PageServerTest, BodyAnnouncedOnGetIsNeverRead) {
    // A GET that announces a gigabyte: answered from the path alone, the body left unread.
    const std::string reply =
        raw("GET /launcher.html HTTP/1.1\r\n" + own_lines() +
            "\r\nContent-Length: 1000000000\r\n\r\n" + std::string(65536, 'x'));
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    expect_still_serving();
}

TEST_F(PageServerTest, SlowClientsTimeOutWithoutBlockingOthers) {
    // Slowloris: many connections that send half a request and then nothing.
    const std::vector<Socket> slow = slow_clients(server_.port, 50);
    // Others are served meanwhile.
    const auto asked = std::chrono::steady_clock::now();
    expect_still_serving();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    // The server gives up on each one after its read timeout, without answering a page.
    for (const Socket sock : slow) {
        const auto waited = std::chrono::steady_clock::now();
        const std::string reply = read_until_closed(sock, std::chrono::seconds(15));
        EXPECT_EQ(reply.find("launcher"), std::string::npos);
        EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(12));
        close_socket(sock);
    }
    expect_still_serving();
}

TEST_F(PageServerTest, ARequestTrickledInAByteAtATimeIsCutAtItsDeadline) {
    // Each byte comes well within the read timeout; the request as a whole never ends.
    const Socket sock = connect_to("127.0.0.1", server_.port);
    ASSERT_NE(sock, kNoSocket);
    const std::string start = "GET /launcher.html HTTP/1.1\r\n" + own_lines() + "\r\nX-Slow: ";
    const auto began = std::chrono::steady_clock::now();
    bool cut = false;
    // Once the server has closed the connection, a send fails (the first after the close may
    // still be taken).
    for (size_t sent = 0;
         !cut && std::chrono::steady_clock::now() - began < std::chrono::seconds(30); ++sent) {
        const char byte = sent < start.size() ? start[sent] : 'x';
        cut = send(sock, &byte, 1, kSendFlags) != 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(cut) << "still connected after 30 s";
    close_socket(sock);
    expect_still_serving();
}

TEST_F(PageServerTest, BoundToLoopbackAddressOnly) {
    // Every 127.x address is this machine; a server bound to all addresses would answer here.
    EXPECT_FALSE(exchange("127.0.0.2", server_.port, "GET / HTTP/1.1\r\n\r\n"));
}

TEST_F(PageServerTest, EveryStartTakesAFreshPort) {
    const rr::StaticServer second = start();
    EXPECT_GT(server_.port, 0);
    EXPECT_GT(second.port, 0);
    EXPECT_NE(second.port, server_.port);
}

TEST_F(PageServerTest, StopEndsServingAndWaits) {
    // An idle kept-alive connection from a page must not hold the stop up for long.
    const Socket idle = connect_to("127.0.0.1", server_.port);
    ASSERT_NE(idle, kNoSocket);
    send_all(idle, "GET /launcher.html HTTP/1.1\r\n" + own_lines() + "\r\n\r\n");
    char buffer[512];
    ASSERT_GT(recv(idle, buffer, sizeof buffer, 0), 0);

    server_.server->stop();
    server_.server->stop();
    EXPECT_FALSE(exchange("127.0.0.1", server_.port, "GET / HTTP/1.1\r\n\r\n"));
    close_socket(idle);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

TEST_F(PageServerTest, EveryAnswerCarriesTheFileVersion) {
    const std::string first = request("GET", "/velmoran.json");
    EXPECT_NE(version(first), "");
    EXPECT_NE(version(first), "none");
    EXPECT_EQ(version(request("GET", "/velmoran.json")), version(first));
    EXPECT_NE(version(request("GET", "/launcher.html")), version(first));
    EXPECT_EQ(version(request("GET", "/missing.json")), "none");

    ASSERT_TRUE(save(site_ / "velmoran.json", "{\"a\": 1}").ok());
    EXPECT_NE(version(request("GET", "/velmoran.json")), version(first));
}

TEST_F(PageServerTest, ChangedFilesAreServedAfresh) {
    // Pages are kept in memory between requests, the JSON files never; both follow a change,
    // whether the file is replaced or rewritten in place.
    for (const char* name : {"launcher.html", "js/page.js", "velmoran.json"}) {
        SCOPED_TRACE(name);
        const std::string target = std::string("/") + name;
        request("GET", target);
        write(site_ / name, "rewritten in place");
        EXPECT_EQ(body(request("GET", target)), "rewritten in place");
        ASSERT_TRUE(save(site_ / name, "replaced").ok());
        EXPECT_EQ(body(request("GET", target)), "replaced");
    }
}

TEST_F(PageServerTest, WaitForAnOtherVersionIsAnsweredAtOnce) {
    for (const char* stale : {"old", "none", ""}) {
        SCOPED_TRACE(stale);
        const auto asked = std::chrono::steady_clock::now();
        const std::string reply = request("GET", std::string("/velmoran.json?wait=") + stale);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
        EXPECT_EQ(status(reply), "HTTP/1.1 200");
        EXPECT_EQ(body(reply), "{}");
        EXPECT_NE(reply.find("Cache-Control: no-store\r\n"), std::string::npos);
    }
}

TEST_F(PageServerTest, HeldRequestIsAnsweredWhenTheFileChanges) {
    const std::string current = version(request("GET", "/velmoran.json"));
    Held held = hold("/velmoran.json?wait=" + current);
    ASSERT_TRUE(still_held(held));

    ASSERT_TRUE(save(site_ / "velmoran.json", "{\"LevelWheel\": 2}").ok());
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_EQ(held.reply.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - changed, 1s);
    const std::string reply = held.reply.get();
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    EXPECT_EQ(body(reply), "{\"LevelWheel\": 2}");
    EXPECT_NE(version(reply), current);
    EXPECT_EQ(version(reply), version(request("GET", "/velmoran.json")));
}

TEST_F(PageServerTest, FileThatAppearsLaterCanBeWaitedFor) {
    const std::string missing = request("GET", "/languages/later.json");
    EXPECT_EQ(status(missing), "HTTP/1.1 404");
    Held held = hold("/languages/later.json?wait=" + version(missing));
    ASSERT_TRUE(still_held(held));

    write(site_ / "languages" / "later.json", "[]");
    ASSERT_EQ(held.reply.wait_for(5s), std::future_status::ready);
    const std::string reply = held.reply.get();
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    EXPECT_EQ(body(reply), "[]");
}

TEST_F(PageServerTest, HeldRequestIsAnsweredWhenTheHoldRunsOut) {
    const rr::StaticServer short_hold = start(400ms);
    const std::string target = "/velmoran.json?wait=" + version(request("GET", "/velmoran.json"));
    const auto asked = std::chrono::steady_clock::now();
    const std::string reply = get_from(short_hold, target);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 400ms);
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    EXPECT_EQ(body(reply), "{}");
}

TEST_F(PageServerTest, HeldRequestsKeepNoOtherWaiting) {
    // Two displays following the table file and a dictionary each, and more besides.
    const std::string current = version(request("GET", "/velmoran.json"));
    std::vector<Held> held;
    for (int i = 0; i < 12; ++i) held.push_back(hold("/velmoran.json?wait=" + current));
    ASSERT_TRUE(still_held(held.back()));

    const auto asked = std::chrono::steady_clock::now();
    expect_still_serving();
    EXPECT_EQ(status(request("GET", "/languages/persian.json")), "HTTP/1.1 200");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);

    ASSERT_TRUE(save(site_ / "velmoran.json", "{\"Message\": \"\"}").ok());
    for (Held& each : held) {
        ASSERT_EQ(each.reply.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(body(each.reply.get()), "{\"Message\": \"\"}");
    }
}

TEST_F(PageServerTest, StopAnswersHeldRequestsPromptly) {
    const std::string current = version(request("GET", "/velmoran.json"));
    Held held = hold("/velmoran.json?wait=" + current);
    ASSERT_TRUE(still_held(held));

    const auto stopping = std::chrono::steady_clock::now();
    server_.server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
    ASSERT_EQ(held.reply.wait_for(2s), std::future_status::ready);
    EXPECT_LT(held.waited(), 5s);
}

TEST_F(PageServerTest, HeldRequestsStayInsideTheSiteDirectory) {
    // Waiting changes nothing about what may be served: traversal and links leading out are
    // refused, at once or when the hold runs out, and never show what lies outside.
    for (const char* target :
         {"/../secret.txt?wait=x", "/%2e%2e/secret.txt?wait=x", "/js/..%2F..%2Fsecret.txt?wait=x",
          "/js/secret-link.js?wait=x", "/outside/secret.txt?wait=x", "/languages?wait=x"}) {
        SCOPED_TRACE(target);
        const std::string reply = request("GET", target);
        EXPECT_EQ(status(reply), "HTTP/1.1 404") << reply;
        EXPECT_EQ(reply.find("secret"), std::string::npos);
        expect_still_serving();
    }
}

}  // namespace

namespace {

using namespace std::chrono_literals;

std::string header(const std::string& reply, const std::string& name) {
    const std::string line = "\r\n" + name + ": ";
    const size_t start = reply.find(line);
    if (start == std::string::npos) return {};
    const size_t from = start + line.size();
    return reply.substr(from, reply.find("\r\n", from) - from);
}

TEST_F(PageServerTest, EveryAnswerForbidsContentFromElsewhere) {
    // Pages get only their own origin; the launcher document carries its script and style inline.
    struct Case {
        const char* target;
        const char* status;
        bool inline_code;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/launcher.html", "HTTP/1.1 200", true},
             {"/js/page.js", "HTTP/1.1 200", false},
             {"/velmoran.json", "HTTP/1.1 200", false},
             {"/missing.html", "HTTP/1.1 404", false},
         }) {
        SCOPED_TRACE(c.target);
        const std::string reply = request("GET", c.target);
        EXPECT_EQ(status(reply), c.status);
        EXPECT_EQ(header(reply, "X-Content-Type-Options"), "nosniff");
        const std::string policy = header(reply, "Content-Security-Policy");
        EXPECT_TRUE(policy.starts_with("default-src 'self';")) << policy;
        EXPECT_EQ(policy.find("unsafe-inline") != std::string::npos, c.inline_code) << policy;
        EXPECT_EQ(policy.find("http"), std::string::npos) << policy;
        EXPECT_EQ(policy.find('*'), std::string::npos) << policy;
        // One policy only: a second one would be enforced as well.
        EXPECT_EQ(reply.find("Content-Security-Policy", reply.find("Content-Security-Policy") + 1),
                  std::string::npos);
    }
}

TEST_F(PageServerTest, RequestsFromPagesOfOtherOriginsAreRefused) {
    // What a browser marks as asked by a page elsewhere (another port of this address is the same
    // site, yet another origin) gets nothing, held requests included.
    const std::string current = version(request("GET", "/velmoran.json"));
    struct Case {
        const char* fetch_site;
        const char* status;
    };
    for (const Case& c : std::initializer_list<Case>{{"cross-site", "HTTP/1.1 403"},
                                                     {"same-site", "HTTP/1.1 403"},
                                                     {"same-origin", "HTTP/1.1 200"},
                                                     {"none", "HTTP/1.1 200"}}) {
        for (const std::string& target :
             {std::string("/launcher.html"), "/velmoran.json?wait=" + current}) {
            SCOPED_TRACE(std::string(c.fetch_site) + " " + target);
            const auto asked = std::chrono::steady_clock::now();
            const rr::StaticServer short_hold = start(300ms);
            const std::string reply =
                exchange("127.0.0.1", short_hold.port,
                         "GET " + target + " HTTP/1.1\r\n" + own_lines_of(short_hold) +
                             "\r\nSec-Fetch-Site: " + c.fetch_site +
                             "\r\nConnection: close\r\n\r\n")
                    .value_or("");
            EXPECT_EQ(status(reply), c.status);
            if (std::string(c.status) == "HTTP/1.1 403") {
                EXPECT_EQ(body(reply), "");
                EXPECT_EQ(header(reply, "X-File-Version"), "");
                EXPECT_LT(std::chrono::steady_clock::now() - asked, 250ms);
            }
        }
    }
}

// Only the program's own engine knows the key: a request without it, or with another, gets a
// bare 403 at once, whatever it asks for and however it is marked, held requests included.
TEST_F(PageServerTest, RequestsWithoutTheKeyGetNothing) {
    const rr::StaticServer other = start();
    const std::string key = server_.server->request_key();
    ASSERT_NE(other.server->request_key(), key);
    const std::string current = version(request("GET", "/velmoran.json"));
    const std::string name = rr::kRequestKeyHeader;
    std::string upper_key = key;
    for (char& c : upper_key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // What the engine's own requests carry besides the key.
    const std::string marks =
        "Sec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\nSec-Fetch-Dest: empty\r\n";
    for (const std::string& key_line :
         {std::string(), name + ":\r\n", name + ": " + other.server->request_key() + "\r\n",
          name + ": " + key.substr(0, key.size() - 1) + "\r\n", name + ": " + key + "0\r\n",
          name + ": " + upper_key + "\r\n", name + "-Other: " + key + "\r\n",
          "Cookie: " + name + "=" + key + "\r\n"}) {
        for (const std::string& target :
             {std::string("GET /launcher.html"), std::string("GET /velmoran.json"),
              "GET /velmoran.json?wait=" + current, std::string("GET /languages/persian.json"),
              std::string("GET /missing.json"), std::string("GET /../secret.txt"),
              std::string("HEAD /js/page.js"), std::string("POST /velmoran.json")}) {
            SCOPED_TRACE(key_line + target);
            const auto asked = std::chrono::steady_clock::now();
            const std::string reply =
                raw(target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port) +
                    "\r\n" + marks + key_line + "Connection: close\r\n\r\n");
            EXPECT_EQ(status(reply), "HTTP/1.1 403");
            EXPECT_EQ(body(reply), "");
            EXPECT_EQ(header(reply, "X-File-Version"), "");
            EXPECT_EQ(header(reply, "X-Content-Type-Options"), "nosniff");
            EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
        }
    }
    // The header's name is not case-sensitive, as in every HTTP header.
    EXPECT_EQ(status(raw(
                  "GET /launcher.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port) +
                  "\r\nx-rr-key: " + key + "\r\nConnection: close\r\n\r\n")),
              "HTTP/1.1 200");
}

// A path that is not UTF-8, or that holds a character no file name on Windows may hold, names no
// file: 404 with the policy, at once, held requests included, and no failure's text in a header.
// Each held request gives its place back: with two places, ten such requests in a row leave
// both free.
TEST_F(PageServerTest, PathsThatCannotBeFileNamesAreNotServed) {
    const rr::StaticServer limited = start(25s, {16, 2});
    const auto ask = [&](const std::string& target) { return get_from(limited, target); };
    struct Case {
        const char* target;
        const char* file;  // what the target names on POSIX, made there so only the rule refuses
    };
    const Case cases[] = {
        {"/js/%FF.mjs", "js/\xff.mjs"},
        {"/js/%C0%AF.mjs", "js/\xc0\xaf.mjs"},                                // an overlong "/"
        {"/js/%ED%A0%80.mjs", "js/\xed\xa0\x80.mjs"},                         // a surrogate
        {"/languages/%F4%90%80%80.json", "languages/\xf4\x90\x80\x80.json"},  // past U+10FFFF
        {"/languages/%E6%97%A5%E6.json", "languages/\xe6\x97\xa5\xe6.json"},  // cut short
        {"/js/a%3Cb.mjs", "js/a<b.mjs"},
        {"/js/a%3Eb.mjs", "js/a>b.mjs"},
        {"/js/a%22b.mjs", "js/a\"b.mjs"},
        {"/js/a%7Cb.mjs", "js/a|b.mjs"},
        {"/js/a%3Fb.mjs", "js/a?b.mjs"},
        {"/js/a%2Ab.mjs", "js/a*b.mjs"},
        {"/js/a%01b.mjs",
         "js/a\x01"
         "b.mjs"},
        {"/js/a%1Fb.mjs",
         "js/a\x1f"
         "b.mjs"},
    };
    for (const Case& c : cases) {
#ifndef _WIN32
        std::ofstream(site_ / c.file, std::ios::binary) << "x";
#endif
        for (const std::string& target :
             {std::string(c.target), std::string(c.target) + "?wait=x"}) {
            for (int again = 0; again < 5; ++again) {
                SCOPED_TRACE(target);
                const auto asked = std::chrono::steady_clock::now();
                const std::string reply = ask(target);
                EXPECT_EQ(status(reply), "HTTP/1.1 404") << reply.substr(0, 300);
                EXPECT_EQ(header(reply, "X-Content-Type-Options"), "nosniff");
                EXPECT_NE(header(reply, "Content-Security-Policy"), "");
                EXPECT_EQ(reply.find("EXCEPTION"), std::string::npos) << reply.substr(0, 300);
                EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
            }
        }
    }
    // Both places are free: two requests are held.
    const std::string target = "/velmoran.json?wait=" + version(ask("/velmoran.json"));
    std::vector<std::future<std::string>> held;
    for (int i = 0; i < 2; ++i) held.push_back(std::async(std::launch::async, ask, target));
    for (auto& each : held) EXPECT_EQ(each.wait_for(300ms), std::future_status::timeout);
    ASSERT_TRUE(save(site_ / "velmoran.json", "[3]").ok());
    for (auto& each : held) EXPECT_EQ(body(each.get()), "[3]");
}

TEST_F(PageServerTest, HeldRequestsBeyondTheLimitAreAnsweredAtOnce) {
    const rr::StaticServer limited = start(25s, {16, 2});
    const auto ask = [&](const std::string& target) { return get_from(limited, target); };
    const std::string current = version(ask("/velmoran.json"));
    const std::string target = "/velmoran.json?wait=" + current;
    std::vector<std::future<std::string>> held;
    for (int i = 0; i < 2; ++i) held.push_back(std::async(std::launch::async, ask, target));
    ASSERT_EQ(held.back().wait_for(300ms), std::future_status::timeout);

    // The third gets the file as it is, as if its hold had run out: the page asks again.
    const auto asked = std::chrono::steady_clock::now();
    const std::string at_once = ask(target);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    EXPECT_EQ(status(at_once), "HTTP/1.1 200");
    EXPECT_EQ(body(at_once), "{}");
    EXPECT_EQ(version(at_once), current);
    EXPECT_EQ(header(at_once, "Cache-Control"), "no-store");

    ASSERT_TRUE(save(site_ / "velmoran.json", "[1]").ok());
    for (auto& each : held) {
        ASSERT_EQ(each.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(body(each.get()), "[1]");
    }
    // Their places are free again.
    const std::string next = "/velmoran.json?wait=" + version(ask("/velmoran.json"));
    std::future<std::string> again = std::async(std::launch::async, ask, next);
    EXPECT_EQ(again.wait_for(300ms), std::future_status::timeout);
    ASSERT_TRUE(save(site_ / "velmoran.json", "[2]").ok());
    EXPECT_EQ(body(again.get()), "[2]");
}

TEST_F(PageServerTest, ConnectionsBeyondTheLimitAreRefusedAtOnce) {
    const rr::StaticServer limited = start(25s, {8, 2});
    // Eight slow clients take every connection thread until their read times out.
    const std::vector<Socket> slow = slow_clients(limited.port, 8);
    std::this_thread::sleep_for(200ms);
    const std::string good =
        "GET /launcher.html HTTP/1.1\r\n" + own_lines_of(limited) + "\r\nConnection: close\r\n\r\n";
    const auto asked = std::chrono::steady_clock::now();
    const std::string refused = exchange("127.0.0.1", limited.port, good).value_or("");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    // Refused before the request was read: a 503, or a reset when the request arrived first.
    EXPECT_FALSE(refused.starts_with("HTTP/1.1 200")) << refused;
    if (!refused.empty()) {
        EXPECT_EQ(status(refused), "HTTP/1.1 503");
    }

    for (const Socket sock : slow) close_socket(sock);
    std::string served;
    for (int attempt = 0; attempt < 50 && !served.starts_with("HTTP/1.1 200"); ++attempt) {
        std::this_thread::sleep_for(100ms);
        served = exchange("127.0.0.1", limited.port, good).value_or("");
    }
    EXPECT_EQ(status(served), "HTTP/1.1 200");
}

// Links and the process's own counts of memory, threads and open files, read the Linux way.
#ifndef _WIN32
// Resident memory of this process in bytes.
size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(PageServerTest, AFloodOfSmallHeadersCostsBoundedMemory) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // ThreadSanitizer gives every new thread megabytes of its own, which the bound would count.
    GTEST_SKIP() << "a memory bound, not measured under ThreadSanitizer";
#endif
#endif
    // 100,000 headers of five bytes on each of four connections at once: without a bound on the
    // head, each connection's headers would be parsed and kept, some 20 MiB each.
    std::string flood = "GET /launcher.html HTTP/1.1\r\n" + own_lines() + "\r\n";
    for (int i = 0; i < 100000; ++i) flood += "a:b\r\n";
    request("GET", "/launcher.html");
    const size_t before = resident_bytes();
    std::vector<std::future<std::string>> replies;
    for (int i = 0; i < 4; ++i) {
        replies.push_back(std::async(std::launch::async, [&] {
            const Socket sock = connect_to("127.0.0.1", server_.port);
            send_all(sock, flood + "\r\n");
            std::string reply = read_until_closed(sock, std::chrono::seconds(8));
            close_socket(sock);
            return reply;
        }));
    }
    for (auto& reply : replies) EXPECT_EQ(reply.get().find("launcher"), std::string::npos);
    expect_still_serving();
    EXPECT_LT(resident_bytes() - std::min(before, resident_bytes()), size_t{4} << 20);
}

TEST_F(PageServerTest, ManySpellingsOfOnePageAreKeptOnce) {
    // A page of 1 MB (the largest kept in memory) reached by 100 names: kept once, not per name.
    write(site_ / "js" / "big.mjs", std::string(1 << 20, 'p'));
    for (int i = 0; i < 100; ++i) {
        std::filesystem::create_symlink(site_ / "js" / "big.mjs",
                                        site_ / "js" / ("name" + std::to_string(i) + ".mjs"));
    }
    request("GET", "/js/big.mjs");
    const size_t before = resident_bytes();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(status(request("GET", "/js/name" + std::to_string(i) + ".mjs")), "HTTP/1.1 200");
    }
    EXPECT_LT(resident_bytes() - std::min(before, resident_bytes()), size_t{30} << 20);
}

// Threads of this process.
size_t thread_count() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

TEST_F(PageServerTest, AFloodOfHeldRequestsAndConnectionsCostsBoundedThreads) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // Under ThreadSanitizer's slowdown the 4,000 connections outlast the server's one-second
    // read timeout, and answers turn into 500s; the other page server tests look for races.
    GTEST_SKIP() << "a load test, not run under ThreadSanitizer";
#endif
#endif
    // 2,000 held requests and 2,000 connections that send nothing, all opened at once; both
    // ends of each lie in this process.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 10000) GTEST_SKIP() << "needs 10,000 open files";
    const rr::PageServerLimits limits;
    const std::string held_request =
        "GET /velmoran.json?wait=" + version(request("GET", "/velmoran.json")) + " HTTP/1.1\r\n" +
        own_lines() + "\r\nConnection: close\r\n\r\n";
    const size_t threads_before = thread_count();
    std::vector<Socket> flood;
    for (int i = 0; i < 2000; ++i) {
        const Socket held = connect_to("127.0.0.1", server_.port);
        const Socket idle = connect_to("127.0.0.1", server_.port);
        ASSERT_NE(held, kNoSocket);
        ASSERT_NE(idle, kNoSocket);
        send_all(held, held_request);
        flood.push_back(held);
        flood.push_back(idle);
    }
    // Pages are still served, and the server holds no more threads than its limit.
    const auto asked = std::chrono::steady_clock::now();
    expect_still_serving();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    EXPECT_LE(thread_count(), threads_before + limits.connections);

    // Every held request gets an answer: the ones held when the file changes, the ones beyond
    // the limit at once; connections beyond the limit are refused at once.
    ASSERT_TRUE(save(site_ / "velmoran.json", "{\"after\": 1}").ok());
    size_t answered = 0;
    for (size_t i = 0; i < flood.size(); i += 2) {
        const std::string reply = read_until_closed(flood[i], std::chrono::seconds(10));
        if (reply.starts_with("HTTP/1.1 200")) {
            ++answered;
        } else {
            EXPECT_TRUE(reply.empty() || reply.starts_with("HTTP/1.1 503")) << reply;
        }
    }
    for (const Socket sock : flood) close_socket(sock);
    EXPECT_GT(answered, 0u);
    expect_still_serving();
}
#endif

}  // namespace
