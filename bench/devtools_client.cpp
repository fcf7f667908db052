#include "devtools_client.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "text/json_text.h"

namespace {

void send_all(int sock, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, 0);
        if (n <= 0) throw std::runtime_error("send failed");
        sent += static_cast<size_t>(n);
    }
}

std::string receive_exactly(int sock, size_t count) {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = recv(sock, bytes.data() + got, count - got, 0);
        if (n <= 0) throw std::runtime_error("connection closed");
        got += static_cast<size_t>(n);
    }
    return bytes;
}

}  // namespace

DevToolsPage::DevToolsPage(int debug_port, const std::string& url_suffix) {
    httplib::Client client("127.0.0.1", debug_port);
    const auto listing = client.Get("/json");
    if (!listing || listing->status != 200) throw std::runtime_error("no DevTools listing");
    std::string path;
    for (const auto& target : rr::json::parse(listing->body)) {
        const std::string url = target.value("url", "");
        if (url.ends_with(url_suffix)) {
            const std::string ws = target.at("webSocketDebuggerUrl").get<std::string>();
            path = ws.substr(ws.find('/', std::string("ws://").size()));
        }
    }
    if (path.empty()) throw std::runtime_error("no such page yet");

    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    // A page that never answers ends the wait with an error instead of holding it for ever.
    const timeval patience{5, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(debug_port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        throw std::runtime_error("cannot connect");
    }
    send_all(socket_, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(debug_port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n\r\n");
    std::string head;
    while (!head.ends_with("\r\n\r\n")) head += receive_exactly(socket_, 1);
    if (head.find(" 101 ") == std::string::npos) throw std::runtime_error("no upgrade");
}

DevToolsPage::~DevToolsPage() {
    if (socket_ >= 0) close(socket_);
}

void DevToolsPage::send_text(const std::string& text) {
    // Client frames are masked; a zero mask leaves the payload as it is.
    std::string frame = "\x81";
    if (text.size() < 126) {
        frame += static_cast<char>(0x80 | text.size());
    } else {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>((text.size() >> 8) & 0xff);
        frame += static_cast<char>(text.size() & 0xff);
    }
    frame += std::string(4, '\0');
    send_all(socket_, frame + text);
}

std::string DevToolsPage::receive_text() {
    const std::string head = receive_exactly(socket_, 2);
    uint64_t length = static_cast<unsigned char>(head[1]) & 0x7f;
    if (length == 126) {
        const std::string more = receive_exactly(socket_, 2);
        length = (static_cast<uint64_t>(static_cast<unsigned char>(more[0])) << 8) |
                 static_cast<unsigned char>(more[1]);
    } else if (length == 127) {
        const std::string more = receive_exactly(socket_, 8);
        length = 0;
        for (char c : more) length = (length << 8) | static_cast<unsigned char>(c);
    }
    return receive_exactly(socket_, length);
}

bool DevToolsPage::is_true(const std::string& expression) {
    const int id = next_id_++;
    send_text(rr::json({{"id", id},
                        {"method", "Runtime.evaluate"},
                        {"params", {{"expression", expression}, {"returnByValue", true}}}})
                  .dump());
    for (;;) {
        const rr::json reply = rr::json::parse(receive_text());
        if (reply.value("id", 0) != id) continue;
        const rr::json value = reply["result"]["result"].value("value", rr::json());
        return value.is_boolean() && value.get<bool>();
    }
}
