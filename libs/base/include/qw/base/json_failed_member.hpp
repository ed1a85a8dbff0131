#pragma once
// Where the reading of a record failed: the members, outermost first, whose
// values did not read, so that a file's reader can say which field of the
// file it refused ("stories.paras.chars.skew") beside the reader's message,
// which names only what was found and what was expected. Kept for the
// thread that read, by the records read from a value tree.
#include <string>
#include <string_view>
#include <vector>

namespace qw::json {

// The members of the last reading on this thread that failed, joined by
// dots ("spreads.items.stroke.weight"; the elements of lists and maps are
// not counted); empty when a member was read since, or when the failure
// named no member (a record whose own member is missing says so itself).
std::string failed_member_path();

// Notes that the failure being handed out stood in the member `key` of a
// record whose reader keeps no fields of its own (the content member of an
// adjacently tagged record: "spanColumns.columns").
void note_failed_member(std::string_view key);

// The members of the failure this thread is handing out, innermost first,
// for a reading that ran on another thread: a list read on threads takes
// them where an element failed and hands them on where it returns that
// element's error, so the path names the member wherever the element ran.
std::vector<std::string> take_failed_members();
void hand_on_failed_members(std::vector<std::string> members);

}  // namespace qw::json
