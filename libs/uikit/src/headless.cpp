/*
 * Runs Dear ImGui without a window or graphics card and turns its draw data into an RGBA image on
 * the CPU. HeadlessContext owns an ImGui context and a copy of the font atlas; begin_frame, the
 * widget calls, end_frame and then render is the order a frame needs. render hands the finished
 * draw data to render_draw_data, which fills the background and passes each indexed triangle to
 * fill_triangle in drawing order, so later ones blend over earlier ones.
 */
#include "qw/uikit/headless.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace qw::uikit {

namespace {

// The id the headless font atlas goes by; any value other than none.
const ImTextureID kFontTexture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1));

// Channels run from 0 to 1, with colour not multiplied by alpha.
struct Rgba {
  float r, g, b, a;
};

// Red sits in the lowest byte and alpha in the highest, so 0xFF0000FF unpacks to opaque red.
Rgba unpack(ImU32 c) {
  return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f};
}

// Whether an edge counts as a top or left one, which own the pixels that
// lie exactly on them, so triangles sharing an edge colour it once.
bool top_left(ImVec2 a, ImVec2 b) { return (a.y == b.y && b.x < a.x) || b.y > a.y; }

// Twice the signed area of the triangle a, b, (x, y); the sign tells which side of the edge the
// point is on.
float edge(ImVec2 a, ImVec2 b, float x, float y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); }

void fill_triangle(Image& img, const ImDrawVert* v[3], float scale, ImVec2 origin, const float clip[4],
                   const Image* tex) {
  ImVec2 p[3];
  for (int i = 0; i < 3; ++i) p[i] = ImVec2((v[i]->pos.x - origin.x) * scale, (v[i]->pos.y - origin.y) * scale);
  float area = edge(p[0], p[1], p[2].x, p[2].y);
  // A triangle without area covers nothing, and the weights below divide by the area.
  if (area == 0 || !std::isfinite(area)) return;
  // The inside test expects positive weights, so the opposite winding is reversed. The vertices
  // swap along with the points to keep colours and texture coordinates matched; this reorders the
  // caller's array too.
  if (area < 0) {
    std::swap(p[1], p[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }
  const Rgba c[3] = {unpack(v[0]->col), unpack(v[1]->col), unpack(v[2]->col)};
  // Entry i belongs to the edge opposite vertex i, as does w[i]. Neighbours walk a shared edge in
  // opposite directions, so just one of them owns it.
  const bool own[3] = {top_left(p[1], p[2]), top_left(p[2], p[0]), top_left(p[0], p[1])};
  int x0 = std::max(static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))), static_cast<int>(clip[0]));
  int y0 = std::max(static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))), static_cast<int>(clip[1]));
  int x1 = std::min(static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))), static_cast<int>(clip[2]));
  int y1 = std::min(static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))), static_cast<int>(clip[3]));
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, img.width), y1 = std::min(y1, img.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Coverage is sampled at pixel centres.
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float w[3] = {edge(p[1], p[2], px, py), edge(p[2], p[0], px, py), edge(p[0], p[1], px, py)};
      bool inside = true;
      for (int i = 0; i < 3; ++i) inside &= w[i] > 0 || (w[i] == 0 && own[i]);
      if (!inside) continue;
      // The three weights add up to the area, so these fractions add up to 1. For (0,0), (4,0),
      // (0,4) the area is 16, and pixel (0,0) has weights 12, 2, 2, giving 0.75, 0.125, 0.125.
      float b[3] = {w[0] / area, w[1] / area, w[2] / area};
      Rgba s{0, 0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        s.r += c[i].r * b[i];
        s.g += c[i].g * b[i];
        s.b += c[i].b * b[i];
        s.a += c[i].a * b[i];
      }
      if (tex && tex->width > 0 && tex->height > 0) {
        float u = v[0]->uv.x * b[0] + v[1]->uv.x * b[1] + v[2]->uv.x * b[2];
        float t = v[0]->uv.y * b[0] + v[1]->uv.y * b[1] + v[2]->uv.y * b[2];
        // Nearest texel, without filtering. The clamp matters at the far edge: u = 1 on a texture
        // 4 wide gives 4, which becomes 3.
        int tx = std::clamp(static_cast<int>(u * static_cast<float>(tex->width)), 0, tex->width - 1);
        int ty = std::clamp(static_cast<int>(t * static_cast<float>(tex->height)), 0, tex->height - 1);
        const std::uint8_t* texel = &tex->rgba[(static_cast<std::size_t>(ty) * tex->width + tx) * 4];
        s.r *= texel[0] / 255.0f;
        s.g *= texel[1] / 255.0f;
        s.b *= texel[2] / 255.0f;
        s.a *= texel[3] / 255.0f;
      }
      std::uint8_t* d = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      auto blend = [&](int i, float src) {
        float dst = d[i] / 255.0f;
        // Source-over blending: white at alpha 128 over opaque black leaves 128 in each colour
        // channel and 255 in alpha.
        float out = i == 3 ? s.a + dst * (1 - s.a) : src * s.a + dst * (1 - s.a);
        d[i] = static_cast<std::uint8_t>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255));
      };
      blend(0, s.r);
      blend(1, s.g);
      blend(2, s.b);
      blend(3, s.a);
    }
}

}  // namespace

Image render_draw_data(const ImDrawData& data, float scale, ImU32 background,
                       const std::function<const Image*(ImTextureID)>& texture) {
  Image img;
  // Sizes round to the nearest pixel, so 101 units at scale 1.5 make 152.
  img.width = std::max(0, static_cast<int>(std::lround(data.DisplaySize.x * scale)));
  img.height = std::max(0, static_cast<int>(std::lround(data.DisplaySize.y * scale)));
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = background & 0xFF;
    img.rgba[i + 1] = (background >> 8) & 0xFF;
    img.rgba[i + 2] = (background >> 16) & 0xFF;
    img.rgba[i + 3] = (background >> 24) & 0xFF;
  }
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList* list = data.CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;
      const float clip[4] = {(cmd.ClipRect.x - data.DisplayPos.x) * scale, (cmd.ClipRect.y - data.DisplayPos.y) * scale,
                             (cmd.ClipRect.z - data.DisplayPos.x) * scale, (cmd.ClipRect.w - data.DisplayPos.y) * scale};
      const Image* tex = texture ? texture(cmd.TextureId) : nullptr;
      // Stops before an incomplete triple at the end.
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert* v[3];
        for (unsigned k = 0; k < 3; ++k)
          v[k] = &list->VtxBuffer[static_cast<int>(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])];
        fill_triangle(img, v, scale, data.DisplayPos, clip, tex);
      }
    }
  }
  return img;
}

HeadlessContext::HeadlessContext(float width, float height) {
  // Read before CreateContext, which makes the new context current when there was none.
  previous_ = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // The widget calls record where they were drawn in the context's store.
  io.UserData = &store_;
  io.IniFilename = nullptr;
  // A click on a number field changed by dragging, without a drag, opens
  // it for typing: the keys typed next are the field's, not the canvas's.
  io.ConfigDragClickToInputText = true;
  io.DisplaySize = ImVec2(width, height);
  // Permits commands with a vertex offset, which render_draw_data adds to each index.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  font_pixels_.width = w;
  font_pixels_.height = h;
  // The atlas owns these pixels, so they are copied.
  font_pixels_.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  io.Fonts->SetTexID(kFontTexture);
}

HeadlessContext::~HeadlessContext() {
  ImGui::DestroyContext(context_);
  // The earlier context must still exist here if it is to be current again.
  ImGui::SetCurrentContext(previous_ == context_ ? nullptr : previous_);
}

ImGuiIO& HeadlessContext::io() {
  ImGui::SetCurrentContext(context_);
  return ImGui::GetIO();
}

void HeadlessContext::begin_frame() {
  ImGui::SetCurrentContext(context_);
  // A fixed step keeps timing independent of the real clock.
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
}

// The returned data belongs to the context and holds until the next begin_frame.
ImDrawData* HeadlessContext::end_frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  return ImGui::GetDrawData();
}

// Unlike the calls above, this puts the caller's current context back. Without a finished frame
// the image is empty.
Image HeadlessContext::render(float scale, ImU32 background) const {
  ImGuiContext* saved = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  const ImDrawData* data = ImGui::GetDrawData();
  Image img;
  if (data && data->Valid)
    img = render_draw_data(*data, scale, background,
                           [this](ImTextureID id) { return id == kFontTexture ? &font_pixels_ : nullptr; });
  ImGui::SetCurrentContext(saved);
  return img;
}

}  // namespace qw::uikit
