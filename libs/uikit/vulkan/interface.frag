#version 450 core
// The vertex colour times the texture (a coverage texture samples as white
// of its coverage, by its view's swizzle).
layout(set = 0, binding = 0) uniform sampler2D picture;
layout(location = 0) in vec4 color;
layout(location = 1) in vec2 uv;
layout(location = 0) out vec4 out_color;

void main() { out_color = color * texture(picture, uv); }
