#include "page_server/connection_stream.h"

#include <algorithm>

namespace rr {

namespace {

void describe(const sockaddr_storage& address, std::string& ip, int& port) {
    if (address.ss_family != AF_INET) return;
    const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text)) ip = text;
    port = ntohs(ipv4.sin_port);
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, std::chrono::milliseconds read_timeout,
                                   std::chrono::milliseconds write_timeout)
    : sock_(sock), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

std::chrono::milliseconds ConnectionStream::read_patience() const {
    const auto now = std::chrono::steady_clock::now();
    if (deadline_ <= now) return std::chrono::milliseconds(0);
    if (deadline_ - now >= read_timeout_) return read_timeout_;
    return std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now);
}

bool ConnectionStream::is_readable() const {
    if (has_buffered()) return true;
    const auto patience = read_patience();
    return patience.count() > 0 && socket_ready(sock_, true, patience);
}

bool ConnectionStream::is_writable() const {
    return socket_ready(sock_, false, write_timeout_);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (allowance_ == 0) {
        cut_ = true;
        return -1;
    }
    if (!has_buffered()) {
        const auto patience = read_patience();
        if (patience.count() <= 0 || !socket_ready(sock_, true, patience)) return -1;
        const auto received = receive_some(sock_, buffer_.data(), buffer_.size());
        if (received <= 0) return received;
        start_ = 0;
        end_ = static_cast<std::size_t>(received);
    }
    const std::size_t count = std::min({size, end_ - start_, allowance_});
    std::copy_n(buffer_.data() + start_, count, ptr);
    start_ += count;
    allowance_ -= count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    return send_some(sock_, ptr, std::min(size, kMostBytesPerCall));
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        describe(address, ip, port);
    }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        describe(address, ip, port);
    }
}

}  // namespace rr
