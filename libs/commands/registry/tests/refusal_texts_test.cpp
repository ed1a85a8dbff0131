// A refusal names the parameter it refuses and echoes what it was given at a
// readable length.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

// Each case pairs a command and its parameters with the exact refusal text. The case runs in a new
// engine on the sample document, and two things are checked: the displayed error, and that the
// slot still holds the same document object. The texts are compared whole, so rewording a refusal
// in a command or in a shared reader means changing the row here too.
TEST(RefusalTexts, NameTheParameterAndCutLongValues) {
  // Serves as a command id in the last case. It has to be declared before the table and outlive
  // it, because the case's `id` is a view into this string and not a copy.
  const std::string long_name(100000, 'a');
  // What an over-long value is echoed as: its first 80 characters, then one ellipsis character.
  // Both the 255-character style name and the 100000-character command id come out as this same
  // string, so the cut does not depend on how long the input was.
  const std::string cut = std::string(80, 'a') + "\u2026";
  struct Case {
    std::string_view id;
    // Held as a built value and not as JSON text, unlike the tables further down, since one case
    // needs a 255-character string made in code.
    json::Value params;
    // The complete message. A shared prefix could not be factored out here: an unknown command is
    // reported as such, without the "invalid parameters for" opening that the other rows have.
    std::string error;
  };
  // The two ways a number misses u32 read differently: 1e40 is reported as a floating point of the
  // wrong type, while -3 is an integer and so an invalid value. The endnote case also passes an
  // acceptable `prefix` beside the bad `startAt`; the document check after the call shows that the
  // good member is not applied on its own.
  const Case cases[] = {
      {"footnote.options", json::Value::object({{"startAt", 1e40}}),
       "invalid parameters for `footnote.options`: `startAt`: invalid type: floating point `1e+40`, expected u32"},
      {"endnote.options", json::Value::object({{"prefix", "("}, {"startAt", -3}}),
       "invalid parameters for `endnote.options`: `startAt`: invalid value: integer `-3`, expected u32"},
      {"prefs.set", json::Value::object({{"polygonSides", 1e40}}),
       "invalid parameters for `prefs.set`: `polygonSides`: invalid type: floating point `1e+40`, expected u32"},
      // The longest name a style can have names none here.
      {"style.paragraph.apply", json::Value::object({{"name", std::string(255, 'a')}}),
       "invalid parameters for `style.paragraph.apply`: no paragraph style `" + cut + "`"},
      {long_name, json::Value::empty_object(), "unknown command `" + cut + "`"},
  };
  for (const Case& c : cases) {
    // Keeps a failure readable when the id is the 100000-character one. For a shorter id such as
    // `prefs.set`, substr stops at the end of the string, so the whole id is shown.
    SCOPED_TRACE(std::string(c.id.substr(0, 40)));
    // A new engine for each case, so no selection, preference or document left by one case can
    // change how the next is answered.
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    // Selects bytes 0 to 5 of story 26 in the sample, which gives commands that work on the
    // selection, such as `style.paragraph.apply`, something to act on. The refusal expected is
    // then about the parameter and not about a missing target. The ASSERT stops the test here if
    // the sample's ids ever change.
    ASSERT_TRUE(engine::execute_command(engine, "text.select",
                                        json::parse(R"({"story": 26, "anchor": 0, "focus": 5})").value()));
    // Taken after the setup commands, so that the comparison below covers the refused command
    // alone. It must be a copy: a reference to the slot's member would follow the slot if the
    // command put a new document there, and the check would compare the slot with itself.
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    auto r = engine::execute_command(engine, c.id, c.params);
    // Has to come before `r.error()`, which has a meaning only for a failed result. As an ASSERT
    // it ends the whole test at the first command that is accepted, while the two EXPECTs below
    // let the remaining cases run.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    // Compares addresses, not contents. A command that swapped in an edited document, or even an
    // equal copy of the old one, before refusing would fail here.
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
  }
}


// A word that names none of what a parameter takes is refused before the
// command runs, in the command's words or as the readers of records word a
// name that is no variant, whatever the targets are.
TEST(RefusalTexts, AWordThatNamesNoneIsRefusedInItsCommandsWords) {
  // The names are compared in this order and spelling, so a stroke kind added, renamed or moved in
  // the reader's list needs the same change here. Only the unknown name `Solid` gets the list,
  // since names are matched by case; a `kind` of 3 is refused for its type, without it.
  const std::string kinds =
      "expected one of `solid`, `dashed`, `dotted`, `thickThin`, `thinThick`, `thinThin`, `thickThick`, "
      "`thinThickThin`, `thickThinThick`, `wavy`, `hashed`, `stripes`, `style`";
  struct Case {
    std::string_view id;
    const char* params;
    // Only the part after the command's id; the loop puts "invalid parameters for" and the id in
    // front. This works because each refusal in this table is reported under the id that was run.
    std::string error;
  };
  // Rows with `ids` name object 25 of the sample. The `type.align` and `text.move` rows name no
  // target and rely on the text selected in the loop.
  const Case cases[] = {
      {"object.arrange", R"({"ids":[25],"to":"top"})", "unknown `to` `top`: use front, forward, backward or back"},
      // Answered as done with nothing changed before.
      {"object.content", R"({"ids":[25],"type":"txt"})", "`type` must be one of graphic, text, unassigned, not \"txt\""},
      {"object.stroke", R"({"ids":[25],"type":{"kind":"Solid"}})", "`type`: unknown variant `Solid`, " + kinds},
      {"object.stroke", R"({"ids":[25],"type":{"kind":3}})", "`type`: invalid type: integer `3`, expected variant identifier"},
      {"type.align", R"({"align":"Center"})",
       "`align`: unknown variant `Center`, expected one of `left`, `center`, `right`, `leftJustified`, "
       "`centerJustified`, `rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`"},
      {"type.align", R"({"align":1})", "`align`: invalid type: integer `1`, expected string or map"},
      {"text.move", R"({"dir":"home"})", "unknown dir `home`"},
      {"style.group", R"({"kind":"table","names":["Body"]})", "unknown kind `table`"},
      {"page.transition", R"({"kind":"spin"})", "unknown kind `spin`"},
  };
  for (const Case& c : cases) {
    // Shows the parameters as well as the id, because `object.stroke` and `type.align` each appear
    // twice and the id alone would not tell which row failed.
    SCOPED_TRACE(fmt::format("{} {}", c.id, c.params));
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    ASSERT_TRUE(engine::execute_command(engine, "text.select",
                                        json::parse(R"({"story": 26, "anchor": 0, "focus": 5})").value()));
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    ASSERT_FALSE(r);
    // For the `text.move` row this gives "invalid parameters for `text.move`: unknown dir `home`".
    EXPECT_EQ(r.error().display(), fmt::format("invalid parameters for `{}`: {}", c.id, c.error));
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
  }
}

// A member whose command words its every fault alike (another type, a
// number past its range, a word it lacks, null, left out) is refused in
// those words by its declaration, before the handler runs, and a shared
// reader's refusal names that reader's module word.
TEST(RefusalTexts, EveryFaultOfAMemberIsRefusedInItsCommandsWords) {
  // Shared by the rows for `liquid.pageRule` and `layout.createAlternate`: null, an object and a
  // number all get this one list of choices, whichever command takes the `rule`.
  const std::string rule = "`rule`: off|scale|reCenter|guideBased|objectBased|controlledByParent";
  const std::string relative = "`xRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge";
  struct Case {
    std::string_view id;
    const char* params;
    // Starts with the id as the refusal prints it, closing backtick included, and is kept apart
    // from `id` because the two can differ: `text.selectWord` is refused as `text.selectAt`, and
    // some `anchored.options` rows as plain `anchored`.
    std::string error;  // the whole refusal, its id included
  };
  // Several rows sit just past a limit: 1001 rows where 1000 are allowed, anchor 9 where 8 is the
  // last, start page 1000000 after 999999. Lengths of 20000 pt exceed the largest page, 216 in at
  // 72 pt each, or 15552 pt. Null has no single wording: `xRelative` answers with its choices,
  // `startAt` with a type error, and `id` in `hyperlink.edit` as if it were left out.
  const Case cases[] = {
      // Each was "`orientation` must be a string" for a value that is no text.
      {"guide.add", R"({"orientation":3,"position":10})", "guide.add`: orientation: horizontal|vertical"},
      {"guide.add", R"({"orientation":"diagonal","position":10})", "guide.add`: orientation: horizontal|vertical"},
      {"guide.add", R"({"position":10})", "guide.add`: orientation: horizontal|vertical"},
      {"guide.add", R"({"orientation":"vertical","position":10,"page":1.5})",
       "guide.add`: `page` must be a non-negative integer"},
      {"guide.add", R"({"orientation":"vertical","position":10,"at":"x"})", "guide.add`: `at` must be a finite number"},
      {"guide.move", R"({"index":0,"position":1})", "guide.move`: missing page"},
      {"guide.move", R"({"page":0,"index":-1,"position":1})", "guide.move`: `index` must be a non-negative integer"},
      {"guide.delete", R"({"page":0})", "guide.delete`: missing index"},
      {"layout.createGuides", R"({"rows":1001})", "layout.createGuides`: `rows` must not exceed 1000"},
      {"layout.createGuides", R"({"columns":-1})", "layout.createGuides`: `columns` must be an integer"},
      {"layout.createGuides", R"({"rowGutter":-1})", "layout.createGuides`: `rowGutter` must be between 0 and 1000000"},
      {"layout.createGuides", R"({"columnGutter":"x"})", "layout.createGuides`: `columnGutter` must be a finite number"},
      {"liquid.pageRule", R"({"rule":null})", "liquid.pageRule`: " + rule},
      {"liquid.pageRule", R"({"rule":{"scale":1}})", "liquid.pageRule`: " + rule},
      {"layout.createAlternate", R"({"width":100,"height":100,"rule":3})", "layout.createAlternate`: " + rule},
      // Was "`index` must be at least 0, not -1".
      {"guide.liquid", R"({"index":-1})", "guide.liquid`: `index` required"},
      {"layout.pageSize", R"({"pages":[1],"anchor":9})", "layout.pageSize`: `anchor`: 0\u20138"},
      {"layout.pageSize", R"({"pages":[1],"anchor":"top"})", "layout.pageSize`: `anchor`: 0\u20138"},
      {"layout.documentSetup", R"({"width":0})", "layout.documentSetup`: page size out of range (0 < size \u2264 216 in)"},
      {"layout.documentSetup", R"({"height":20000})", "layout.documentSetup`: page size out of range (0 < size \u2264 216 in)"},
      {"layout.documentSetup", R"({"bleed":[1,2,3]})",
       "layout.documentSetup`: `bleed` must be a number or an array of four numbers [top, bottom, inside, outside]"},
      {"layout.documentSetup", R"({"slug":[1,2,3,20000]})", "layout.documentSetup`: `slug` must be from 0 to 15552 pt, not 20000"},
      {"layout.documentSetup", R"({"startPage":1000000})", "layout.documentSetup`: `startPage` must be at most 999999, not 1000000"},
      {"layout.documentSetup", R"({"pages":-3})", "layout.documentSetup`: `pages` must be a non-negative integer"},
      {"layout.marginsAndColumns", R"({"columns":2.5})", "layout.marginsAndColumns`: `columns` must be a non-negative integer"},
      {"layout.section", R"({"page":1,"startNumber":"1"})", "layout.section`: `startNumber` must be an integer or null"},
      // The anchored readers' refusals name their module, refused before
      // the object is looked for.
      {"anchored.options", R"({"xRelative":3})", "anchored`: " + relative},
      {"anchored.options", R"({"xRelative":null})", "anchored`: " + relative},
      {"anchored.options", R"({"position":"middle"})", "anchored`: unknown position `middle`"},
      {"anchored.insert", R"({"ids":[25],"align":"middle"})", "anchored`: unknown align `middle`"},
      {"anchored.insert", R"({"ids":[25],"position":3})", "anchored.insert`: `position` must be a string"},
      {"anchored.options", R"({"objectPoint":-1})", "anchored.options`: `objectPoint` must be a non-negative integer"},
      {"form.set", R"({"ids":[25],"kind":3})", "form.set`: `kind`: textField|checkBox|comboBox|listBox|signature"},
      {"form.set", R"({"ids":[25],"kind":"button"})", "form.set`: `kind`: textField|checkBox|comboBox|listBox|signature"},
      {"color.settings", R"({"intent":"vivid"})", "color.settings`: unknown intent `vivid`"},
      {"object.fill", R"({"ids":[25],"tint":"half"})", "object.fill`: `tint` is 0..1"},
      {"object.fill", R"({"ids":[25],"tint":1.5})", "object.fill`: `tint` is 0..1"},
      // Each passed over, the command answering as done.
      {"flex.set", R"({"ids":[25],"cell":"centre"})", "flex.set`: `cell` is 0..8"},
      {"tool.polygonSettings", R"({"sides":5.5})", "tool.polygonSettings`: `sides` must be a non-negative integer"},
      {"frame.grid", R"({"rect":[10,10,200,200],"shape":"polygon","sides":5.5})",
       "frame.grid`: `sides` must be a non-negative integer"},
      {"object.matchAttributes", R"({"ids":[25],"from":-1})", "object.matchAttributes`: `from` must be a non-negative integer"},
      {"object.matchAttributes", R"({"ids":[25]})", "object.matchAttributes`: missing from"},
      {"object.textFrameOptions", R"({"ids":[25],"columns":-2})",
       "object.textFrameOptions`: `columns` must be a non-negative integer"},
      {"object.textFrameOptions", R"({"ids":[25],"gutter":20000})",
       "object.textFrameOptions`: `gutter` must be at most 15552 pt, not 20000"},
      {"object.dropShadow", R"({"ids":[25],"angle":-400})", "object.dropShadow`: `angle` must be from -360 to 360\u00b0, not -400"},
      {"text.select", R"({"story":26,"anchor":-1})", "text.select`: `anchor` must be a UTF-8 byte offset (a non-negative integer)"},
      {"story.unlink", R"({"story":"26"})", "story.unlink`: `story` must be a non-negative integer"},
      // Passed over beside a story, the command answering as done.
      {"story.get", R"({"story":26,"frame":2.5})", "story.get`: `frame` must be a non-negative integer"},
      {"edit.transparencyBlendSpace", R"({"space":null})", "edit.transparencyBlendSpace`: `space`: cmyk or rgb"},
      {"edit.transparencyBlendSpace", R"({"space":"lab"})", "edit.transparencyBlendSpace`: `space`: cmyk or rgb"},
      {"edit.transparencyBlendSpace", R"({})", "edit.transparencyBlendSpace`: `space`: cmyk or rgb"},
      {"button.set", R"({"ids":[25],"action":"page","page":"2"})", "button.set`: `page` must be a non-negative integer"},
      {"math.svg", R"({"latex":"x","size":-1})", "math.svg`: `size` must be more than 0"},
      {"type.onPath", R"({"id":25,"start":200000})", "type.onPath`: `start` must be at most 155520 pt, not 200000"},
      // In the words of the stored record's reader, by the call's member.
      {"footnote.options", R"({"rule":{"on":3}})", "footnote.options`: `rule`: invalid type: integer `3`, expected a boolean"},
      {"footnote.options", R"({"rule":[true,1,null]})",
       "footnote.options`: `rule`: invalid type: unit value, expected a string"},
      {"footnote.options", R"({"rule":{"colour":"Red"}})",
       "footnote.options`: `rule`: unknown field `colour`, expected one of `on`, `weight`, `color`, `tint`, `width`, "
       "`offset`, `leftIndent`"},
      {"footnote.options", R"({"startAt":null})", "footnote.options`: `startAt`: invalid type: unit value, expected u32"},
      {"footnote.options", R"({"spanColumns":"yes"})",
       "footnote.options`: `spanColumns`: invalid type: string \"yes\", expected a boolean"},
      {"endnote.options", R"({"heading":5})", "endnote.options`: `heading`: invalid type: integer `5`, expected a string"},
      {"endnote.options", R"({"startAt":2.5})", "endnote.options`: `startAt`: invalid type: floating point `2.5`, expected u32"},
      {"file.new", R"({"margins":{"top":1}})", "file.new`: `margins`: missing field `bottom`"},
      {"layout.marginsAndColumns", R"({"pages":[1],"margins":{"top":null,"bottom":1,"inside":1,"outside":1}})",
       "layout.marginsAndColumns`: `margins`: invalid type: null, expected f64"},
      // A point's or a rectangle's form in the shared readers' words, its
      // numbers' range in the declaration's.
      {"text.thread", R"({"from":25,"rect":[1,2,3]})",
       "text.thread`: `rect` must be an array of four numbers [x0, y0, x1, y1]"},
      {"index.generate", R"({"rect":[1,2,3,-1e30]})", "index.generate`: `rect[3]` must be from -155520 to 155520 pt, not -1e+30"},
      {"transform.resize", R"({"ids":[25],"from":[0,0,"10",10],"to":[0,0,20,20]})",
       "transform.resize`: `from` must be an array of four numbers [x0, y0, x1, y1]"},
      {"transform.resize", R"({"ids":[25],"from":[0,0,10,10]})", "transform.resize`: missing to"},
      {"edit.paste", R"({"at":[1]})", "edit.paste`: `at` must be an array of two numbers [x, y]"},
      // Named by the routine it shares with Select Text Unit.
      {"text.selectWord", R"({"frame":25})", "text.selectAt`: missing point"},
      {"text.release", R"({"frame":25,"moved":false,"point":[1]})",
       "text.release`: `point` must be an array of two numbers [x, y]"},
      {"line.create", R"({"a":[0,0],"b":[1,"2"]})", "line.create`: `b` must be an array of two numbers [x, y]"},
      {"frame.grid", R"({"cols":2})", "frame.grid`: missing rect"},
      {"prefs.set", R"({"showHiddenCharacters":null})",
       "prefs.set`: `showHiddenCharacters`: invalid type: null, expected a boolean"},
      {"prefs.set", R"({"favoriteFonts":["Arial",3]})",
       "prefs.set`: `favoriteFonts`: invalid type: integer `3`, expected a string"},
      // Past the largest page, in the range describe lists (it was "from
      // -15552 to 15552 pt", where below 0 is brought to 0, below 1 to 1).
      {"object.stroke", R"({"ids":[25],"weight":20000})", "object.stroke`: `weight` must be from 0 to 15552 pt, not 20000"},
      {"object.caption", R"({"ids":[25],"height":20000})", "object.caption`: `height` must be from 1 to 15552 pt, not 20000"},
      {"object.dropShadow", R"({"ids":[25],"size":"big"})", "object.dropShadow`: `size` must be a number"},
      // A link's id and a bookmark's index in the handlers' words.
      {"hyperlink.delete", R"({"id":"1"})", "hyperlink.delete`: `id` must be a non-negative integer"},
      {"hyperlink.goToSource", R"({"id":-1})", "hyperlink.goToSource`: `id` must be a non-negative integer"},
      {"hyperlink.edit", R"({"id":null,"url":"http://a.example"})", "hyperlink.edit`: missing id"},
      {"bookmark.delete", R"({"index":2.5})", "bookmark.delete`: `index` must be a non-negative integer"},
      {"bookmark.rename", R"({"name":"Start"})", "bookmark.rename`: missing index"},
      // A script's text, a formula and a link's file the same way.
      {"script.run", R"({"text":["x"]})", "script.run`: `text` required"},
      {"script.run", R"([])", "script.run`: `text` required"},
      {"math.svg", R"({"latex":null})", "math.svg`: `latex` required"},
      {"math.insert", R"({"latex":5})", "math.insert`: `latex` must be a string"},
      {"links.relink", R"({"asset":0})", "links.relink`: missing path"},
      {"links.update", R"({"asset":"3"})", "links.update`: `asset` must be a non-negative integer"},
      {"links.goTo", R"({"story":-1})", "links.goTo`: `story` must be a non-negative integer"},
      // An anchored object's story and place, a flex item's move.
      {"anchored.insert", R"({"ids":[25],"story":26,"pos":2.5})", "anchored.insert`: `pos` must be a non-negative integer"},
      {"anchored.release", R"({"story":"26"})", "anchored.release`: `story` must be a non-negative integer"},
      {"anchored.options", R"({"story":26,"index":-1})", "anchored.options`: `index` must be a non-negative integer"},
      {"flex.reorder", R"({"to":1})", "flex.reorder`: missing `id`"},
      {"flex.reorder", R"({"id":25,"by":2.5})", "flex.reorder`: `by` must be an integer"},
  };
  // Unlike the two loops above, this one runs no `text.select`. Rows that name no object or story,
  // such as `anchored.options` with only `xRelative`, must still get the member's own refusal and
  // not one about a missing target.
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.id, c.params));
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    // The faults are in the values, not in the syntax: each `params` has to be well-formed JSON,
    // or taking `value()` of the parse fails before the command is reached. It need not be an
    // object, as the `script.run` row with an empty array shows.
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    ASSERT_FALSE(r);
    // The prefix ends with the opening backtick and the row supplies the rest, so "guide.move`:
    // missing page" becomes "invalid parameters for `guide.move`: missing page". A row written
    // without its closing backtick would not match.
    EXPECT_EQ(r.error().display(), "invalid parameters for `" + c.error);
    // Catches a command that applies its good members before it reaches the bad one, for example
    // `guide.add` with a valid orientation and position beside a `page` of 1.5.
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
  }
}

}  // namespace
}  // namespace qw::commands
