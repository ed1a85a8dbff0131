/*
 * Holds the fixed table of sixteen named layer colors, each with its RGB bytes.
 */
#include "qw/doc/layer.hpp"

namespace qw::doc {

// Order matters: new_document gives entry 0 to the first layer it makes.
const std::array<LayerColor, 16> layer_colors = {{
    {"Light Blue", {43, 155, 255}},
    {"Red", {255, 0, 0}},
    {"Green", {79, 255, 79}},
    {"Blue", {0, 0, 255}},
    {"Yellow", {255, 255, 79}},
    {"Magenta", {255, 79, 255}},
    {"Cyan", {0, 255, 255}},
    {"Gray", {128, 128, 128}},
    {"Black", {0, 0, 0}},
    {"Orange", {255, 102, 0}},
    {"Dark Green", {0, 84, 0}},
    {"Teal", {0, 153, 153}},
    {"Tan", {204, 153, 102}},
    {"Brown", {153, 51, 0}},
    {"Violet", {153, 51, 255}},
    {"Gold", {255, 153, 0}},
}};

}  // namespace qw::doc
