#!/bin/sh
# Compiles the renderer's shaders to the SPIR-V kept beside them
# (shaders.inc), so that the build needs no shader compiler. Run after
# changing a shader; needs glslangValidator (glslang-tools).
set -e
cd "$(dirname "$0")"
glslangValidator -V --quiet --vn kInterfaceVertex -o vert.tmp interface.vert
glslangValidator -V --quiet --vn kInterfaceFragment -o frag.tmp interface.frag
{
  echo "// Made by make_shaders.sh from interface.vert and interface.frag; do not edit."
  sed -e '/^\s*\/\//d' -e '/#pragma once/d' -e 's/const uint32_t/constexpr std::uint32_t/' vert.tmp
  sed -e '/^\s*\/\//d' -e '/#pragma once/d' -e 's/const uint32_t/constexpr std::uint32_t/' frag.tmp
} >shaders.inc
rm -f vert.tmp frag.tmp
