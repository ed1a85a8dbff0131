// The answers of ui.click, ui.drag and ui.key, asked through the control
// channel as a client asks, in the program's own frames: their events are
// taken by the frames after the request, and the answer waits for those
// to name what the input opened (a menu, a drop-down, a dialog). They were
// answered null at once, and an agent's next step met a dialog it had not
// been told of.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "program_window.hpp"
#include "qw/desktop/shell/control_request.hpp"

namespace qw::desktop {
namespace {

class ControlClient {
 public:
  explicit ControlClient(ProgramWindow& p) : p_(p) {
    auto [sender, receiver] = request_channel();
    sender_ = std::move(sender);
    p.state().control_requests = std::move(receiver);
  }
  // The whole reply, after the frames the program asks for.
  json::Value ask(std::string method, std::string_view params) {
    auto [reply, answer] = make_reply_channel();
    EXPECT_TRUE(sender_.send({std::move(method), json::parse(params).value(), std::move(reply)}));
    p_.window->request_repaint();
    p_.settle();
    return answer.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(1))
        .value_or(json::Value("no answer"));
  }
  json::Value click(std::string_view widget, std::string_view extra = "") {
    const ImVec2 at = p_.centre(widget);
    return ask("ui.click", fmt::format(R"({{"x": {}, "y": {}{}}})", at.x, at.y, extra));
  }

 private:
  ProgramWindow& p_;
  ControlSender sender_;
};

json::Value opened(json::Value dialog, json::Value popup) {
  return json::Value::object({{"ok", true},
                              {"result", json::Value::object({{"dialog", std::move(dialog)}, {"popup", std::move(popup)}})}});
}

std::string text(const json::Value& v) { return json::to_compact(v).value_or("?"); }

TEST(InputAnswers, ClicksAndKeysNameTheMenuOrDialogTheyOpened) {
  ProgramWindow p;
  ControlClient client(p);
  // A menu's title opens its menu; an entry of it opens its dialog.
  json::Value menu = client.click("menu:File");
  EXPECT_EQ(menu, opened(json::Value(), json::Value("menu:File"))) << text(menu);
  json::Value entry = client.click("menu:File/Document Setup…");
  ASSERT_TRUE(p.state().dialog);
  EXPECT_EQ(entry, opened(json::Value(p.state().dialog->id), json::Value())) << text(entry);
  json::Value escape = client.ask("ui.key", R"({"key": "Escape"})");
  EXPECT_FALSE(p.state().dialog);
  EXPECT_EQ(escape, opened(json::Value(), json::Value())) << text(escape);
  // A key that opens a dialog.
  json::Value keyed = client.ask("ui.key", R"({"key": "N", "ctrl": true})");
  ASSERT_TRUE(p.state().dialog);
  EXPECT_EQ(keyed, opened(json::Value(p.state().dialog->id), json::Value())) << text(keyed);
  client.ask("ui.key", R"({"key": "Escape"})");
  // A drop-down of a panel that no control claims is named by the id it
  // was opened under.
  p.run("layout.selectPage", R"({"page": 1})");
  p.run("tool.select", R"({"tool": "type"})");
  p.run("text.select", R"({"story": 38, "anchor": 0, "focus": 20})");
  json::Value list = client.click("ckern");
  EXPECT_EQ(list, opened(json::Value(), json::Value("ckern_popup"))) << text(list);
}

TEST(InputAnswers, ADragOnTheCanvasOpensNothingAndATapOfAFrameToolAsksTheSize) {
  ProgramWindow p;
  ControlClient client(p);
  const std::optional<ScreenRect> canvas = p.state().canvas_rect;
  ASSERT_TRUE(canvas);
  const float x = (canvas->x0 + canvas->x1) / 2, y = (canvas->y0 + canvas->y1) / 2;
  client.ask("ui.tool.select", R"({"tool": "rectangle"})");
  json::Value drawn = client.ask("ui.drag", fmt::format(R"({{"x": {}, "y": {}, "toX": {}, "toY": {}}})", x - 50, y - 40,
                                                        x + 50, y + 40));
  EXPECT_EQ(drawn, opened(json::Value(), json::Value())) << text(drawn);
  EXPECT_FALSE(p.state().dialog);
  json::Value tapped = client.ask("ui.click", fmt::format(R"({{"x": {}, "y": {}}})", x + 80, y + 80));
  ASSERT_TRUE(p.state().dialog);
  EXPECT_EQ(tapped, opened(json::Value(p.state().dialog->id), json::Value())) << text(tapped);
  // A request refused is answered at once, by its error.
  json::Value refused = client.ask("ui.click", R"({"x": 10})");
  EXPECT_EQ(refused["error"], json::Value("missing `y`")) << text(refused);
}

}  // namespace
}  // namespace qw::desktop
