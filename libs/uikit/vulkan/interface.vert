#version 450 core
// The interface's triangles: positions in points, mapped to the frame by
// the scale and offset pushed with each frame.
layout(location = 0) in vec2 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_color;
layout(push_constant) uniform Placement {
  vec2 scale;
  vec2 offset;
} placement;
layout(location = 0) out vec4 color;
layout(location = 1) out vec2 uv;

void main() {
  color = in_color;
  uv = in_uv;
  gl_Position = vec4(in_position * placement.scale + placement.offset, 0.0, 1.0);
}
