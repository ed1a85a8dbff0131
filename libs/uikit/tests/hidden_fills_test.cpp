// Leaving out what opaque fills hide must not change a pixel: each scene
// is rendered in software as built and as trimmed, and the two compared
// byte for byte, at one and at one and a half pixels a point.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "hidden_fills.hpp"
#include "qw/uikit/headless.hpp"

namespace qw::uikit {
namespace {

constexpr float kWidth = 200, kHeight = 140;

// Lists drawn in order into a frame of their own, as the toolkit hands
// them over.
class Frame {
 public:
  explicit Frame(int lists) {
    context_.begin_frame();
    for (int i = 0; i < lists; ++i) {
      auto list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
      list->_ResetForNewFrame();
      list->PushClipRect(ImVec2(0, 0), ImVec2(kWidth, kHeight));
      list->PushTextureID(ImGui::GetIO().Fonts->TexID);
      lists_.push_back(std::move(list));
    }
  }
  ~Frame() { context_.end_frame(); }

  ImDrawList& list(int i) { return *lists_[static_cast<std::size_t>(i)]; }

  ImDrawData& data(float scale) {
    pointers_.clear();
    data_ = ImDrawData();
    for (auto& list : lists_) {
      list->_PopUnusedDrawCmd();
      pointers_.push_back(list.get());
      data_.TotalVtxCount += list->VtxBuffer.Size;
      data_.TotalIdxCount += list->IdxBuffer.Size;
    }
    data_.Valid = true;
    data_.CmdLists = pointers_.data();
    data_.CmdListsCount = static_cast<int>(pointers_.size());
    data_.DisplayPos = ImVec2(0, 0);
    data_.DisplaySize = ImVec2(kWidth, kHeight);
    data_.FramebufferScale = ImVec2(scale, scale);
    return data_;
  }

  Image render(const ImDrawData& data, float scale) const {
    return render_draw_data(data, scale, IM_COL32(240, 240, 240, 255), [](ImTextureID) { return nullptr; });
  }

 private:
  HeadlessContext context_{kWidth, kHeight};
  std::vector<std::unique_ptr<ImDrawList>> lists_;
  std::vector<ImDrawList*> pointers_;
  ImDrawData data_;
};

constexpr ImU32 kGrey = IM_COL32(90, 90, 90, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kInk = IM_COL32(20, 40, 200, 255);
constexpr ImU32 kTint = IM_COL32(200, 30, 30, 120);

struct Scene {
  const char* what;
  int lists;
  std::function<void(Frame&)> draw;
  bool hides;  // whether anything drawn is left out
};

TEST(HiddenFills, WhatIsLeftOutChangesNoPixel) {
  const Scene scenes[] = {
      {"a fill under an opaque one is cut around it", 1,
       [](Frame& f) {
         f.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kGrey);
         f.list(0).AddRectFilled(ImVec2(30, 20), ImVec2(170, 120), kWhite);
         f.list(0).AddRectFilled(ImVec2(20, 50), ImVec2(60, 70), kTint);
       },
       true},
      {"edges between pixels, and lists drawn later hiding earlier ones", 2,
       [](Frame& f) {
         f.list(0).AddRectFilled(ImVec2(3.3f, 2.6f), ImVec2(190.7f, 131.2f), kGrey);
         f.list(0).AddRectFilled(ImVec2(5.5f, 5.5f), ImVec2(150.25f, 100.75f), kTint);
         f.list(1).AddRectFilled(ImVec2(10.25f, 8.6f), ImVec2(160.6f, 110.4f), kWhite);
         f.list(1).AddRectFilled(ImVec2(40.5f, 30.5f), ImVec2(120.5f, 90.5f), kInk);
       },
       true},
      {"shapes wholly under an opaque fill go, shapes across its edge stay", 1,
       [](Frame& f) {
         f.list(0).AddCircleFilled(ImVec2(80, 70), 20, kTint);
         f.list(0).AddCircleFilled(ImVec2(30, 70), 20, kInk);
         f.list(0).AddLine(ImVec2(10, 10), ImVec2(190, 130), kInk, 3);
         f.list(0).AddRectFilled(ImVec2(40, 30), ImVec2(170, 120), kWhite);
       },
       true},
      {"an opaque fill hides only inside its clip rectangle", 1,
       [](Frame& f) {
         f.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kGrey);
         f.list(0).PushClipRect(ImVec2(30.5f, 20.3f), ImVec2(150.2f, 120.7f));
         f.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kWhite);
         f.list(0).PopClipRect();
       },
       true},
      {"a translucent fill hides nothing", 1,
       [](Frame& f) {
         f.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kGrey);
         f.list(0).AddRectFilled(ImVec2(30, 20), ImVec2(170, 120), IM_COL32(255, 255, 255, 254));
       },
       false},
      {"an opaque fill hides nothing drawn after it", 1,
       [](Frame& f) {
         f.list(0).AddRectFilled(ImVec2(30, 20), ImVec2(170, 120), kWhite);
         f.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kTint);
       },
       false},
      {"rounded corners are no rectangle and hide nothing", 1,
       [](Frame& f) {
         f.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kGrey);
         f.list(0).AddRectFilled(ImVec2(30, 20), ImVec2(170, 120), kWhite, 6);
       },
       false},
  };
  // Trimmed for the whole frame, and for boxes drawn again: in a corner,
  // across the middle, and two apart (what is trimmed for boxes is
  // trimmed less, never wrongly, so the whole frame still looks the same).
  const std::vector<std::vector<PixelBox>> box_sets = {
      {}, {{0, 0, 40, 30}}, {{50, 40, 140, 80}}, {{0, 0, 30, 30}, {160, 100, 200, 140}}};
  for (const Scene& scene : scenes)
    for (const float scale : {1.0f, 1.5f})
      for (const std::vector<PixelBox>& boxes : box_sets) {
        Frame frame(scene.lists);
        scene.draw(frame);
        ImDrawData& data = frame.data(scale);
        const Image built = frame.render(data, scale);
        HiddenFills hidden;
        const ImGuiIO& io = ImGui::GetIO();
        ImDrawData& trimmed = hidden.trim(data, io.Fonts->TexID, io.Fonts->TexUvWhitePixel, boxes);
        const std::string label =
            std::string(scene.what) + " at " + std::to_string(scale) + " in " + std::to_string(boxes.size()) + " boxes";
        if (boxes.empty()) {
          EXPECT_EQ(&trimmed != &data, scene.hides) << label;
        }
        const Image shown = frame.render(trimmed, scale);
        ASSERT_EQ(shown.rgba.size(), built.rgba.size()) << label;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < built.rgba.size(); i += 4)
          differing += shown.rgba[i] != built.rgba[i] || shown.rgba[i + 1] != built.rgba[i + 1] ||
                       shown.rgba[i + 2] != built.rgba[i + 2];
        EXPECT_EQ(differing, 0u) << label;
      }
}

// Drawn again in a box, a frame is trimmed only where the box is: the
// commands clipped away from it keep every triangle, and only the opaque
// fills reaching it are found; inside it, what they hide still goes.
TEST(HiddenFills, ForABoxDrawnAgainOnlyWhatItShowsIsTrimmed) {
  Frame frame(1);
  ImDrawList& list = frame.list(0);
  for (const float x : {0.0f, 100.0f}) {
    list.PushClipRect(ImVec2(x, 0), ImVec2(x + 100, kHeight));
    list.AddRectFilled(ImVec2(x, 0), ImVec2(x + 100, kHeight), kGrey);
    list.AddRectFilled(ImVec2(x + 10, 10), ImVec2(x + 90, 130), kWhite);
    list.PopClipRect();
  }
  ImDrawData& data = frame.data(1);
  const ImGuiIO& io = ImGui::GetIO();
  const std::vector<PixelBox> right{{120, 20, 180, 60}};
  HiddenFills hidden;
  ImDrawData& trimmed = hidden.trim(data, io.Fonts->TexID, io.Fonts->TexUvWhitePixel, right);
  EXPECT_EQ(hidden.opaque_boxes(), (std::vector<PixelBox>{{101, 1, 199, 139}, {110, 10, 190, 130}}))
      << "the right half's grey and white, not the left's";
  ASSERT_NE(&trimmed, &data) << "the right grey is cut around its white";
  const ImDrawList& in = *data.CmdLists[0];
  const ImDrawList& out = *trimmed.CmdLists[0];
  ASSERT_GE(in.CmdBuffer.Size, 2);
  ASSERT_GE(out.CmdBuffer.Size, 2);
  EXPECT_EQ(out.CmdBuffer[0].ElemCount, in.CmdBuffer[0].ElemCount) << "the left half is kept as it is";
  EXPECT_GT(out.CmdBuffer[1].ElemCount, in.CmdBuffer[1].ElemCount) << "the right grey in pieces around the white";
}

// The opaque boxes a frame covers let a box drawn again skip its clear
// there; a box is cleared outside the one covering most of it.
TEST(HiddenFills, ABoxIsClearedOnlyOutsideTheOpaqueBoxCoveringMostOfIt) {
  std::vector<PixelBox> out;
  outside_opaque({10, 10, 110, 60}, {}, out);
  EXPECT_EQ(out, (std::vector<PixelBox>{{10, 10, 110, 60}})) << "nothing opaque: all of it";
  outside_opaque({10, 10, 110, 60}, std::vector<PixelBox>{{0, 0, 200, 200}}, out);
  EXPECT_TRUE(out.empty()) << "covered whole: none of it";
  outside_opaque({10, 10, 110, 60}, std::vector<PixelBox>{{0, 0, 20, 20}, {11, 12, 109, 60}}, out);
  EXPECT_EQ(out, (std::vector<PixelBox>{{10, 10, 110, 12}, {10, 12, 11, 60}, {109, 12, 110, 60}}))
      << "the strips around the larger one";
}

// An opaque fill covers the whole pixels inside it and inside its clip;
// fills too small to hide much are not looked for.
TEST(HiddenFills, TheOpaqueBoxesAreTheWholePixelsAFillCovers) {
  Frame frame(1);
  frame.list(0).AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), kGrey);
  frame.list(0).AddRectFilled(ImVec2(20.5f, 10.25f), ImVec2(120.5f, 90.75f), kWhite);
  frame.list(0).AddRectFilled(ImVec2(150, 100), ImVec2(160, 110), kWhite);  // too small to look for
  ImDrawData& data = frame.data(1);
  HiddenFills hidden;
  const ImGuiIO& io = ImGui::GetIO();
  (void)hidden.trim(data, io.Fonts->TexID, io.Fonts->TexUvWhitePixel);
  // The clip (the whole frame) is taken a pixel narrower each way.
  EXPECT_EQ(hidden.opaque_boxes(),
            (std::vector<PixelBox>{{1, 1, static_cast<int>(kWidth) - 1, static_cast<int>(kHeight) - 1},
                                   {21, 11, 120, 90}}));
}

}  // namespace
}  // namespace qw::uikit
