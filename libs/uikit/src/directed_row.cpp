#include "qw/uikit/directed_row.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace qw::uikit {

// On a whole pixel: the widgets inside set their lines on whole pixels, so
// from a fractional start the width measured for the next frame would
// differ and the row would creep by a pixel from frame to frame.
float directed_row_start(float left, float right, float width) { return std::max(left, std::floor(right - width)); }

void directed_row(std::string_view id, bool right_to_left, std::span<const std::function<void()>> groups,
                  const std::function<void(std::size_t)>& between) {
  const std::size_t n = groups.size();
  if (!right_to_left) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && between) between(i);
      groups[i]();
    }
    return;
  }
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float right = at.x + ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorScreenPos(ImVec2(directed_row_start(at.x, right, storage->GetFloat(key, 0)), at.y));
  ImGui::BeginGroup();
  for (std::size_t i = n; i-- > 0;) {
    groups[i]();
    if (i > 0 && between) between(i);
  }
  ImGui::EndGroup();
  storage->SetFloat(key, ImGui::GetItemRectSize().x);
}

float EdgeCursor::take(float width, float gap) {
  if (from_right) {
    edge -= gap + width;
    return edge;
  }
  const float x = edge + gap;
  edge = x + width;
  return x;
}

float MirroredBlock::x(float offset, float item_width) const {
  return right_to_left ? left + width - offset - item_width : left + offset;
}

}  // namespace qw::uikit
