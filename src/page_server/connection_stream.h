#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>

namespace rr {

// The socket calls of a connection, where Windows and POSIX differ
// (connection_stream_windows.cpp, connection_stream_posix.cpp).

// Waits until the socket can be read (`for_reading`) or written, at most `patience`. False on
// time out or error.
bool socket_ready(socket_t sock, bool for_reading, std::chrono::milliseconds patience);

// The most bytes one receive or send is given: Winsock takes the length as an int.
inline constexpr std::size_t kMostBytesPerCall = std::size_t{1} << 30;

// Receives at most `size` bytes (at most kMostBytesPerCall): their count, 0 once the peer has
// closed, -1 on failure.
ssize_t receive_some(socket_t sock, char* buffer, std::size_t size);

// Sends at most `size` bytes (at most kMostBytesPerCall): the count sent, -1 on failure. A peer
// that has gone is a failure, never a signal that ends the process.
ssize_t send_some(socket_t sock, const char* data, std::size_t size);

// Ends a connection: no more sending or receiving, then the socket is closed.
void close_connection(socket_t sock);

// One accepted connection as the HTTP library reads requests from it and writes answers to it:
// reads are buffered (the library reads header lines byte by byte), every read or write gives
// up after its timeout, and the bytes a request may be read from are counted out.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, std::chrono::milliseconds read_timeout,
                     std::chrono::milliseconds write_timeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // Whether bytes already read wait in the buffer: the next request has begun.
    bool has_buffered() const { return start_ < end_; }

    // From now on reads give up at `deadline` as well as after their timeout: a request must
    // arrive whole by then, however its bytes trickle in.
    void read_until(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

    // From now on reads hand out at most `bytes` in all, and a read beyond them fails. The library
    // keeps a request's head (its request line and every header) in memory, bounding each line
    // but not their number; the server answers from the head alone and never reads a body, so
    // this bounds the memory a request costs.
    void read_at_most(std::size_t bytes) {
        allowance_ = bytes;
        cut_ = false;
    }

    // Whether a read failed for want of allowance: the request was cut short.
    bool cut() const { return cut_; }

  private:
    // How long the next read may wait: its timeout, cut by the deadline.
    std::chrono::milliseconds read_patience() const;

    const socket_t sock_;
    const std::chrono::milliseconds read_timeout_;
    const std::chrono::milliseconds write_timeout_;
    std::array<char, 4096> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    std::size_t allowance_ = std::numeric_limits<std::size_t>::max();
    bool cut_ = false;
};

}  // namespace rr
