#include "qw/base/shared.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

}  // namespace
}  // namespace qw
