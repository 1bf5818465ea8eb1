#pragma once
// The outcome of an operation on outside input: a value, or a message saying what was wrong.
#include <optional>
#include <string>
#include <utility>

namespace zt::net {

template <typename T>
class Result {
  public:
    Result(T value) : _value(std::move(value)) {}
    static Result failure(std::string message) {
        Result r;
        r._error = std::move(message);
        return r;
    }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    /// Only when ok().
    const T& value() const& { return *_value; }
    T& value() & { return *_value; }
    T&& value() && { return std::move(*_value); }
    const T* operator->() const { return &*_value; }
    /// Empty when ok().
    const std::string& error() const { return _error; }

  private:
    Result() = default;
    std::optional<T> _value;
    std::string _error;
};

}  // namespace zt::net
