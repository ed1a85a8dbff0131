/*
 * Turns a pixel mask into simplified polygons around its set areas. Each side between a set and an
 * unset pixel becomes a directed edge between pixel corners, and the edges are then followed and
 * used up until they close into loops. Loops below the minimum area are dropped, and the rest are
 * simplified in two halves.
 */
#include "qw/geom/trace.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "qw/geom/bezier.hpp"

namespace qw::geom {
namespace {

struct Vertex {
  int x, y;
  bool operator==(const Vertex&) const = default;
};

struct VertexHash {
  std::size_t operator()(const Vertex& v) const {
    // Both coordinates are packed into one 64-bit key, x in the high half, so distinct vertices
    // have distinct keys.
    return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(v.x)) << 32) | std::uint32_t(v.y));
  }
};

// Shoelace sum, closing from the last point to the first. The absolute value makes outer loops and
// holes, which run in opposite directions, count alike.
double loop_area(const std::vector<Point>& pts) {
  double s = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % pts.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::abs(s) / 2;
}

}  // namespace

// Ramer–Douglas–Peucker with an explicit stack of index ranges: outlines of
// large masks have tens of thousands of points, too many for recursion.
std::vector<Point> simplify_polyline(const std::vector<Point>& points, double tolerance) {
  std::size_t n = points.size();
  if (n <= 2) return points;
  std::vector<bool> kept(n, false);
  kept.front() = kept.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, n - 1}};
  while (!ranges.empty()) {
    auto [s, t] = ranges.back();
    ranges.pop_back();
    if (t - s < 2) continue;
    Point a = points[s], ab = points[t] - a;
    double chord = length(ab);
    double best = -1;
    std::size_t at = 0;
    for (std::size_t i = s + 1; i < t; ++i) {
      // When the ends of the range coincide there is no chord to measure from, so the distance to
      // that point is used.
      double d = chord < 1e-12 ? distance(points[i], a) : std::abs(cross(points[i] - a, ab)) / chord;
      if (d > best) best = d, at = i;
    }
    if (best <= tolerance || at == 0) continue;
    kept[at] = true;
    ranges.push_back({s, at});
    ranges.push_back({at, t});
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i)
    if (kept[i]) out.push_back(points[i]);
  return out;
}

std::vector<Polygon> trace_mask_outlines(std::span<const unsigned char> mask, int width, int height,
                                         double tolerance, double min_area) {
  if (width < 1 || height < 1) return {};
  auto set = [&](int x, int y) {
    std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
    return i < mask.size() && mask[i] != 0;
  };
  // A corner where two set pixels touch only diagonally has two outgoing edges, hence a list per
  // vertex.
  std::unordered_map<Vertex, std::vector<Vertex>, VertexHash> edges;
  std::vector<Vertex> starts;
  auto add = [&](Vertex from, Vertex to) {
    auto& list = edges[from];
    if (list.empty()) starts.push_back(from);
    list.push_back(to);
  };
  // Pixels past the end of a short buffer are unset and add no edges, so
  // the scan stops there.
  std::size_t pixels = std::min(mask.size(), std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < pixels; ++i) {
    int x = int(i % std::size_t(width)), y = int(i / std::size_t(width));
    if (!set(x, y)) continue;
    // The four sides run around the pixel in one direction, so edges of neighbouring pixels chain
    // head to tail. A lone pixel at (0, 0) gives (0, 0), (1, 0), (1, 1), (0, 1) and back.
    if (y == 0 || !set(x, y - 1)) add({x, y}, {x + 1, y});
    if (x + 1 == width || !set(x + 1, y)) add({x + 1, y}, {x + 1, y + 1});
    if (y + 1 == height || !set(x, y + 1)) add({x + 1, y + 1}, {x, y + 1});
    if (x == 0 || !set(x - 1, y)) add({x, y + 1}, {x, y});
  }
  // Sorting fixes the order of the polygons, and the point each one starts from, by column and
  // then row.
  std::sort(starts.begin(), starts.end(),
            [](const Vertex& a, const Vertex& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });

  std::vector<Polygon> out;
  for (const Vertex& start : starts) {
    while (!edges[start].empty()) {
      std::vector<Point> loop{{double(start.x), double(start.y)}};
      Vertex cur = start;
      for (;;) {
        auto& list = edges[cur];
        if (list.empty()) break;
        Vertex next = list.back();
        // Taking the edge out as it is followed means that no edge is used twice and that the
        // outer loops end.
        list.pop_back();
        if (next == start) break;
        loop.push_back({double(next.x), double(next.y)});
        cur = next;
      }
      if (loop_area(loop) < min_area) continue;
      std::size_t n = loop.size();
      if (n < 4) {
        out.push_back(std::move(loop));
        continue;
      }
      // Simplification keeps the ends of its input, so the closed loop is cut at its start and at
      // the point farthest from it.
      std::size_t h = 1;
      double far = -1;
      for (std::size_t i = 1; i < n; ++i) {
        double d = distance(loop[i], loop[0]);
        if (d >= far) far = d, h = i;
      }
      std::vector<Point> first = simplify_polyline({loop.begin(), loop.begin() + std::ptrdiff_t(h) + 1}, tolerance);
      std::vector<Point> tail(loop.begin() + std::ptrdiff_t(h), loop.end());
      tail.push_back(loop[0]);
      std::vector<Point> second = simplify_polyline(tail, tolerance);
      // Each half drops its last point, which is the first of the other. For a 2 by 2 block and
      // tolerance 0.5, the halves (0, 0), (2, 0), (2, 2) and (2, 2), (0, 2), (0, 0) join into four
      // corners.
      Polygon poly(first.begin(), first.end() - 1);
      poly.insert(poly.end(), second.begin(), second.end() - 1);
      out.push_back(std::move(poly));
    }
  }
  return out;
}

}  // namespace qw::geom
