#pragma once
// Errors are values: a function that can fail returns Result<T, E>.
#include <expected>
#include <string>
#include <utility>

namespace qw {

template <class T, class E>
class [[nodiscard]] Result : public std::expected<T, E> {
 public:
  using std::expected<T, E>::expected;
  Result(const std::expected<T, E>& e) : std::expected<T, E>(e) {}
  Result(std::expected<T, E>&& e) : std::expected<T, E>(std::move(e)) {}
};

template <class E>
auto fail(E&& e) {
  return std::unexpected<std::decay_t<E>>(std::forward<E>(e));
}

// The plain error of a lower library: the exact user-facing text.
struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};

inline std::unexpected<Error> error(std::string message) {
  return std::unexpected<Error>(Error{std::move(message)});
}

template <class T>
using Res = Result<T, Error>;

// Result<void, E> for operations that give nothing back.
using Status = Result<void, Error>;

}  // namespace qw
