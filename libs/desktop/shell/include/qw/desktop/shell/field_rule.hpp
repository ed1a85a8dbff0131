#pragma once
// The one rule of every numeric field, in bars, panels and dialogs alike: a
// value the field cannot take is refused aloud, with the field's name and
// what it takes, and a value the field brings into its range says so. A
// field drawn with the window only posts its notice to the window's store;
// the frame hands it to the status line.
#include <optional>
#include <string>
#include <string_view>

namespace qw::uikit {
class WidgetStore;
}
namespace qw::engine {
struct Engine;
}

namespace qw::desktop {

// What a numeric field takes: its name as its label reads ("Count"), the
// range, the unit the range is given in (empty for a bare number), and
// whether it takes whole numbers only.
struct FieldRange {
  std::string_view name;
  double min = 0, max = 0;
  std::string_view unit;
  bool whole = false;
};

// The range a command declares for a number it takes (file.new's pages:
// a whole number from 1 to 9999), for the field that gives it; none where
// the command declares no such number or no bound of it.
struct DeclaredRange {
  double min = 0, max = 0;
  bool whole = false;
};
std::optional<DeclaredRange> declared_range(const engine::Engine& engine, std::string_view command,
                                            std::string_view parameter);

// The number a command declares it takes for a parameter left out
// (file.new's width: 612), for a field left blank; none where it declares
// no number.
std::optional<double> declared_default_number(const engine::Engine& engine, std::string_view command,
                                              std::string_view parameter);

// "Count takes a whole number from 1 to 1000", "Font Size takes 0.1 pt to
// 1296 pt"; a field without a name is "The field".
std::string field_range_text(const FieldRange& range);
// The refusal of a typed text: "Count takes a whole number from 1 to 1000,
// not “-5”".
std::string field_refusal(const FieldRange& range, std::string_view typed);
// A value brought into the range: "Font Size takes 0.1 pt to 1296 pt: -5
// became 0.1 pt".
std::string field_clamp_notice(const FieldRange& range, std::string_view typed, double kept);

// A field's notice, kept until the frame takes it (the last one wins).
void post_field_notice(uikit::WidgetStore& store, std::string message);
std::optional<std::string> take_field_notice(uikit::WidgetStore& store);

}  // namespace qw::desktop
