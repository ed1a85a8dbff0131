#pragma once
// Which of some names the lookups into JSON objects ask for on one thread
// while a watch is alive: what tells a parameter that a command read, even
// one its description leaves out, from one it ignored.
#include <string>
#include <string_view>
#include <vector>

namespace qw::json {

class LookupWatch {
 public:
  // Watches this thread's lookups (find, take, erase and what calls them)
  // until destroyed; watches nest.
  explicit LookupWatch(std::vector<std::string> names);
  ~LookupWatch();
  LookupWatch(const LookupWatch&) = delete;
  LookupWatch& operator=(const LookupWatch&) = delete;

  // Whether a lookup asked for the name since the watch began.
  bool looked_up(std::string_view name) const;

  // Called by the lookups with the key asked for.
  void note(std::string_view key);

 private:
  std::vector<std::string> names_;
  std::vector<bool> seen_;
  LookupWatch* outer_ = nullptr;
};

// Counts as a lookup of `key` for this thread's watches: for a reader that
// walks an object's members instead of looking each name up.
void note_member_read(std::string_view key);

}  // namespace qw::json
