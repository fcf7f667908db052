#pragma once

#include <optional>
#include <string>
#include <utility>

namespace rr {

// The outcome of an operation below the page APIs (files, the table file and its journal, the
// dictionary files): ok, or a failure of some kind with a text that says why. Functions that give
// back nothing answer a Status; functions that give back a value answer a Result<T>.
class [[nodiscard]] Status {
  public:
    enum class Code {
        ok,
        not_found,         // nothing is there: a missing file
        io_error,          // it is there but cannot be read or written now
        invalid_argument,  // the caller asked for something that is not allowed
        corruption,        // it was read, but does not hold what it must
        stale,             // it changed since the caller read it: nothing was written over it
    };

    Status() = default;  // ok
    static Status not_found(std::string message) { return {Code::not_found, std::move(message)}; }
    static Status io_error(std::string message) { return {Code::io_error, std::move(message)}; }
    static Status invalid_argument(std::string message) {
        return {Code::invalid_argument, std::move(message)};
    }
    static Status corruption(std::string message) { return {Code::corruption, std::move(message)}; }
    static Status stale(std::string message) { return {Code::stale, std::move(message)}; }

    bool ok() const { return code_ == Code::ok; }
    Code code() const { return code_; }
    // Why it failed; empty when ok.
    const std::string& message() const { return message_; }

  private:
    Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

    Code code_ = Code::ok;
    std::string message_;
};

// A value, or the failed Status that stands in its place.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    // `status` is a failure: an ok Result always carries its value.
    Result(Status status) : status_(std::move(status)) {}

    bool ok() const { return status_.ok(); }
    const Status& status() const { return status_; }
    // The value; throws std::bad_optional_access when there is none, a fault of the caller.
    const T& value() const& { return value_.value(); }
    T& value() & { return value_.value(); }
    T&& value() && { return std::move(value_).value(); }

  private:
    Status status_;
    std::optional<T> value_;
};

}  // namespace rr
