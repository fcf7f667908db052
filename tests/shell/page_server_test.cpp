#include "shell/page_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace {

// One HTTP exchange over a raw socket, so request paths reach the server exactly as written.
std::optional<std::string> exchange(const char* address, int port, const std::string& request) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &to.sin_addr);
    if (connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(sock);
        return std::nullopt;
    }
    send(sock, request.data(), request.size(), 0);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(sock, buffer, sizeof buffer, 0)) > 0;) {
        reply.append(buffer, static_cast<size_t>(n));
    }
    close(sock);
    return reply;
}

class PageServerTest : public testing::Test {
  protected:
    PageServerTest() {
        site_ = dir_.path() / "site";
        std::filesystem::create_directories(site_ / "languages");
        std::filesystem::create_directories(site_ / "js");
        write(site_ / "launcher.html", "<!DOCTYPE html>launcher");
        write(site_ / "velmoran.json", "{}");
        write(site_ / "languages" / "persian.json", "{\"a\": \"b\"}");
        write(site_ / "js" / "page.js", "void 0;");
        write(dir_.path() / "secret.txt", "secret");
        std::filesystem::create_directory_symlink(dir_.path(), site_ / "outside");
        std::filesystem::create_symlink(dir_.path() / "secret.txt", site_ / "secret-link.txt");
        std::filesystem::create_symlink(site_ / "js" / "page.js", site_ / "inside-link.js");
        server_ = rr::start_static_server(site_);
    }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string request(const std::string& method, const std::string& target,
                        std::optional<std::string> host = std::nullopt) {
        const std::string host_line = host.value_or("127.0.0.1:" + std::to_string(server_.port));
        return exchange("127.0.0.1", server_.port,
                        method + " " + target + " HTTP/1.1\r\nHost: " + host_line +
                            "\r\nConnection: close\r\n\r\n")
            .value_or("");
    }

    static std::string status(const std::string& reply) { return reply.substr(0, 12); }

    TempDir dir_;
    std::filesystem::path site_;
    rr::StaticServer server_;
};

TEST_F(PageServerTest, ServesLauncherPageAsHtml) {
    const std::string reply = request("GET", "/launcher.html");
    EXPECT_EQ(status(reply), "HTTP/1.1 200");
    EXPECT_NE(reply.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_TRUE(reply.ends_with("\r\n\r\n<!DOCTYPE html>launcher"));
    EXPECT_EQ(reply.find("Cache-Control"), std::string::npos);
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
             {"/inside-link.js", "HTTP/1.1 200"},
             {"/missing.html", "HTTP/1.1 404"},
             {"/", "HTTP/1.1 404"},
             {"/languages", "HTTP/1.1 404"},
             {"/secret-link.txt", "HTTP/1.1 404"},
             {"/outside/secret.txt", "HTTP/1.1 404"},
         }) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(status(request("GET", c.target)), c.status);
    }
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
        EXPECT_FALSE(reply.starts_with("HTTP/1.1 200")) << reply;
        EXPECT_EQ(reply.find("secret"), std::string::npos);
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

TEST_F(PageServerTest, BoundToLoopbackAddressOnly) {
    // Every 127.x address is this machine; a server bound to all addresses would answer here.
    EXPECT_FALSE(exchange("127.0.0.2", server_.port, "GET / HTTP/1.1\r\n\r\n"));
}

TEST_F(PageServerTest, EveryStartTakesAFreshPort) {
    const rr::StaticServer second = rr::start_static_server(site_);
    EXPECT_GT(server_.port, 0);
    EXPECT_GT(second.port, 0);
    EXPECT_NE(second.port, server_.port);
}

TEST_F(PageServerTest, StopEndsServingAndWaits) {
    // An idle kept-alive connection from a page must not hold the stop up for long.
    const int idle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(server_.port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(connect(idle, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string keep_alive =
        "GET /launcher.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port) +
        "\r\n\r\n";
    send(idle, keep_alive.data(), keep_alive.size(), 0);
    char buffer[512];
    ASSERT_GT(recv(idle, buffer, sizeof buffer, 0), 0);

    server_.server->stop();
    server_.server->stop();
    EXPECT_FALSE(exchange("127.0.0.1", server_.port, "GET / HTTP/1.1\r\n\r\n"));
    close(idle);
}

}  // namespace
