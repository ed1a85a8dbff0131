#pragma once
// The Gaussian blur of effects: three box blurs whose sizes approximate a
// Gaussian of the given standard deviation. Pixels outside the buffer
// count as transparent (the edges are not extended). Integer arithmetic
// only, so the same input always gives the same bytes.
#include <cstdint>

namespace qw::render::detail {

// Blurs `channels` interleaved bytes per pixel (1 for a mask, 4 for
// premultiplied ARGB) of a `width` × `height` buffer with rows `stride`
// bytes apart. A deviation below 0.2 pixels leaves the buffer unchanged.
void gaussian_blur(std::uint8_t* data, int width, int height, int stride, int channels,
                   double sigma);
// The same blur one byte at a time: what `gaussian_blur` does where its
// faster ways do not apply (several channels, boxes wider than 128 pixels),
// byte for byte what they give elsewhere.
void gaussian_blur_plain(std::uint8_t* data, int width, int height, int stride, int channels, double sigma);

// How far, in pixels, the blur of `sigma` reaches: a pixel's result depends
// only on pixels at most this far away in each direction.
int blur_support(double sigma);

}  // namespace qw::render::detail
