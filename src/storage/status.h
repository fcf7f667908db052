#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "storage/utf8_path.h"

namespace rr {

// The outcome of an operation below the page APIs (files, the table file and its journal, the
// dictionary files): ok, or a failure of some kind with a text that says why. Functions that give
// back nothing answer a Status; functions that give back a value answer a Result<T>. A failure of
// the file code names the file it met, as "<path>: <reason>".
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
    static Status not_found(const std::filesystem::path& file, std::string reason) {
        return {Code::not_found, std::move(reason), file};
    }
    static Status io_error(const std::filesystem::path& file, std::string reason) {
        return {Code::io_error, std::move(reason), file};
    }

    bool ok() const { return code_ == Code::ok; }
    Code code() const { return code_; }
    // Why it failed, after the file's path where a file failed; empty when ok.
    std::string message() const { return file_.empty() ? reason_ : file_ + ": " + reason_; }
    // Why it failed, without the file's path: the text the table's replies and journal entries
    // carry, which name the file in words of their own.
    const std::string& reason() const { return reason_; }

  private:
    Status(Code code, std::string reason, const std::filesystem::path& file = {})
        : code_(code),
          reason_(std::move(reason)),
          file_(utf8_name_of(file).value_or("a file whose name is not UTF-8")) {}

    Code code_ = Code::ok;
    std::string reason_;
    std::string file_;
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
