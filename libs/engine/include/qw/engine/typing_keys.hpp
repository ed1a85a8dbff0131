// Text typed at the keyboard. While a TypedAtKeys lives on a thread, text
// inserted there by "text.insert" joins the undo step the text typed before
// it made, as typing does in a word processor; a command run any other way
// (a script, a control or MCP client) records a step of its own.
#pragma once

namespace qw::engine {

class TypedAtKeys {
 public:
  TypedAtKeys();
  ~TypedAtKeys();
  TypedAtKeys(const TypedAtKeys&) = delete;
  TypedAtKeys& operator=(const TypedAtKeys&) = delete;
};

}  // namespace qw::engine
