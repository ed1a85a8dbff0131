#include "qw/base/shared.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json_codec.hpp"

namespace qw {
namespace {

struct Look {
  std::string colour = "black";
  double width = 1;
  bool operator==(const Look&) const = default;
};

const json::Record<Look>& describe_json(json::Of<Look>) {
  static const auto r = json::Record<Look>("Look")
                            .field("colour", &Look::colour, json::defaulted)
                            .field("width", &Look::width, json::defaulted);
  return r;
}

struct Holder {
  int id = 0;
  SharedMember<Look> look;
  bool operator==(const Holder&) const = default;
};

const json::Record<Holder>& describe_json(json::Of<Holder>) {
  static const auto r =
      json::Record<Holder>("Holder").field("id", &Holder::id).field("look", &Holder::look, json::defaulted);
  return r;
}

// Holders with the default share one record; a copy shares its holder's
// record until one of them edits it, and the other keeps its values.
TEST(SharedMember, CopiesShareUntilOneIsEdited) {
  const Holder a, b;
  EXPECT_TRUE(a.look.same_as(b.look));
  EXPECT_TRUE(a.look.is_default());

  struct Case {
    std::string name;
    void (*edit)(Holder&);
  };
  const Case cases[] = {
      {"arrow", [](Holder& h) { h.look->width = 2; }},
      {"mut", [](Holder& h) { h.look.mut().width = 2; }},
      {"reference", [](Holder& h) {
         Look& l = h.look;
         l.width = 2;
       }},
      {"assignment", [](Holder& h) { h.look = Look{"black", 2}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder original;
    original.look->colour = "red";
    const Holder& reading = original;
    Holder copy = original;
    EXPECT_TRUE(copy.look.same_as(original.look));
    EXPECT_EQ(reading.look->colour, "red");  // a read through const shares on
    EXPECT_TRUE(copy.look.same_as(original.look));
    c.edit(copy);
    EXPECT_FALSE(copy.look.same_as(original.look));
    EXPECT_EQ(copy.look->width, 2);
    EXPECT_EQ(original.look->width, 1);
    EXPECT_EQ(reading.look->colour, "red");
    EXPECT_NE(copy, original);
    // The default record itself is never edited.
    EXPECT_EQ(Holder().look.get(), Look());
  }
}

// A value equal to the default, made or read, shares the default record;
// others are records of their own, equal by value.
TEST(SharedMember, EqualToTheDefaultSharesItAndReadsAsTheRecord) {
  EXPECT_TRUE(SharedMember<Look>(Look{}).same_as(SharedMember<Look>()));
  const SharedMember<Look> thick(Look{"black", 3}), also_thick(Look{"black", 3});
  EXPECT_FALSE(thick.same_as(also_thick));
  EXPECT_EQ(thick, also_thick);
  EXPECT_EQ(thick, (Look{"black", 3}));
}

// The member is written as the record it holds; a record read equal to the
// default shares the default one, and a member left out reads as it.
TEST(SharedMember, ReadsAndWritesAsTheRecord) {
  Holder h;
  h.id = 7;
  h.look->width = 2.5;
  const std::string text = json::to_compact(json::Codec<Holder>::to_value(h)).value();
  EXPECT_EQ(text, R"({"id":7,"look":{"colour":"black","width":2.5}})");
  auto back = json::decode_text<Holder>(text, {});
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, h);
  for (std::string_view plain : {R"({"id":1,"look":{"colour":"black","width":1}})", R"({"id":1})"}) {
    auto read = json::decode_text<Holder>(plain, {});
    ASSERT_TRUE(read) << plain;
    EXPECT_TRUE(read->look.same_as(Holder().look)) << plain;
  }
  EXPECT_FALSE(json::decode_text<Holder>(R"({"id":1,"look":{"width":"wide"}})", {}));
}

struct Badge {
  int id = 0;
  SharedMember<std::optional<Look>> look;
  bool operator==(const Badge&) const = default;
};

const json::Record<Badge>& describe_json(json::Of<Badge>) {
  static const auto r =
      json::Record<Badge>("Badge").field("id", &Badge::id).field("look", &Badge::look, json::defaulted);
  return r;
}

// An optional member reads and writes as the optional it holds: absent from
// the object while unset, every unset holder sharing one record; a set one
// is shared by copies until one of them edits or resets it.
TEST(SharedMember, OptionalMemberIsAbsentUntilSetAndSharedWhenSet) {
  Badge plain;
  EXPECT_FALSE(plain.look);
  EXPECT_TRUE(plain.look.same_as(Badge().look));
  EXPECT_EQ(json::to_compact(json::Codec<Badge>::to_value(plain)).value(), R"({"id":0})");

  Badge set;
  set.look.emplace().width = 2;
  EXPECT_TRUE(set.look.has_value());
  const std::string text = json::to_compact(json::Codec<Badge>::to_value(set)).value();
  EXPECT_EQ(text, R"({"id":0,"look":{"colour":"black","width":2.0}})");
  for (std::string_view in : {R"({"id":0})", R"({"id":0,"look":null})"}) {
    auto read = json::decode_text<Badge>(in, {});
    ASSERT_TRUE(read) << in;
    EXPECT_FALSE(read->look) << in;
  }
  auto back = json::decode_text<Badge>(text, {});
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, set);

  Badge copy = set;
  EXPECT_TRUE(copy.look.same_as(set.look));
  copy.look->colour = "red";
  EXPECT_EQ(set.look->colour, "black");
  Badge cleared = set;
  cleared.look.reset();
  EXPECT_FALSE(cleared.look);
  EXPECT_TRUE(cleared.look.same_as(plain.look));
  EXPECT_EQ(set.look->width, 2);
  cleared.look = Look{"blue", 1};
  EXPECT_EQ(cleared.look.value().colour, "blue");
  cleared.look = std::nullopt;
  EXPECT_EQ(cleared.look, std::nullopt);
}

struct NoStyle {
  static std::string make() { return "[None]"; }
};

struct Tagged {
  int id = 0;
  SharedValue<std::string> name;
  SharedValue<std::string, NoStyle> style;
  SharedValue<std::vector<std::string>> tags;
  bool operator==(const Tagged&) const = default;
};

const json::Record<Tagged>& describe_json(json::Of<Tagged>) {
  static const auto r = json::Record<Tagged>("Tagged")
                            .field("id", &Tagged::id)
                            .field("name", &Tagged::name, json::defaulted, json::omit_if_empty)
                            .field("style", &Tagged::style, json::default_to(std::string()))
                            .field("tags", &Tagged::tags, json::defaulted, json::omit_if_empty);
  return r;
}

// A value member reads in place without copying its record, even through a
// non-const holder; copies share it until one is set, and every holder left
// with the default (the member's own, "[None]" for the style) shares one.
TEST(SharedValue, ReadingNeverCopiesAndSettingOneCopyLeavesTheOthers) {
  Tagged a, b;
  EXPECT_TRUE(a.style.same_as(b.style));
  EXPECT_EQ(a.style, "[None]");
  EXPECT_TRUE(a.name.empty());
  a.name = "Box";
  a.tags = std::vector<std::string>{"x", "y"};
  Tagged copy = a;
  // Reads through the non-const copy: conversions, the list's reads, comparisons, formatting.
  const std::string& name = copy.name;
  std::string_view view = copy.name;
  EXPECT_EQ(name, "Box");
  EXPECT_EQ(view, "Box");
  EXPECT_EQ(copy.tags.size(), 2u);
  EXPECT_EQ(copy.tags[1], "y");
  EXPECT_EQ(*copy.tags.begin(), "x");
  EXPECT_EQ(fmt::format("{}!", copy.name), "Box!");
  EXPECT_TRUE(copy.name == std::string_view("Box"));
  EXPECT_TRUE(copy.name.same_as(a.name));
  EXPECT_TRUE(copy.tags.same_as(a.tags));

  copy.name = std::string_view("Lid");
  copy.tags.mut().push_back("z");
  EXPECT_EQ(a.name, "Box");
  EXPECT_EQ(a.tags.size(), 2u);
  EXPECT_EQ(copy.tags.size(), 3u);
  EXPECT_FALSE(copy.tags.same_as(a.tags));
  EXPECT_NE(copy, a);
  copy.tags.clear();
  EXPECT_TRUE(copy.tags.same_as(b.tags));
  // A shared value set to the default shares the default record again; an
  // own one is set in place.
  Tagged styled = copy;
  styled.style = "Frame";
  Tagged restyled = styled;
  restyled.style = "[None]";
  EXPECT_TRUE(restyled.style.same_as(b.style));
  EXPECT_EQ(styled.style, "Frame");
  styled.style = "[None]";
  EXPECT_TRUE(styled.style.is_default());
  EXPECT_EQ(Tagged().style, "[None]");
}

// The member is written as the value it holds, left out where the record
// says so; read back it equals what was written.
TEST(SharedValue, ReadsAndWritesAsTheValue) {
  Tagged t;
  t.id = 3;
  EXPECT_EQ(json::to_compact(json::Codec<Tagged>::to_value(t)).value(), R"({"id":3,"style":"[None]"})");
  t.name = "Box";
  t.tags = std::vector<std::string>{"a"};
  const std::string text = json::to_compact(json::Codec<Tagged>::to_value(t)).value();
  EXPECT_EQ(text, R"({"id":3,"name":"Box","style":"[None]","tags":["a"]})");
  auto back = json::decode_text<Tagged>(text, {});
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, t);
  auto plain = json::decode_text<Tagged>(R"({"id":1})", {});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->style, "");  // a file without the key names no style
  EXPECT_TRUE(plain->name.same_as(Tagged().name));
  EXPECT_FALSE(json::decode_text<Tagged>(R"({"id":1,"tags":[1]})", {}));
}

}  // namespace
}  // namespace qw
