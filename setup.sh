#!/usr/bin/env bash
# One script for a fresh Debian machine: installs what the build needs,
# configures, builds, then runs the main job or the tests.
#   ./setup.sh run    build and run the main job
#   ./setup.sh test   build and run every test, then build the fuzz targets
#                     in a tree of their own and run each over its smoke
#                     corpus (QW_FUZZ_SMOKE=0 leaves that out)
#   ./setup.sh build  only build
#   ./setup.sh sanitize [ctest args]
#                     build in build-asan with AddressSanitizer and
#                     UndefinedBehaviorSanitizer and run the tests there
#                     (e.g. ./setup.sh sanitize -L doc: only the doc tests
#                     are built and run); CI keeps the normal build
#   ./setup.sh tsan [ctest args]
#                     the same under ThreadSanitizer, in build-tsan
#                     (e.g. ./setup.sh tsan -L compose)
#   ./setup.sh fuzz [ctest args]
#                     build every fuzz target in build-fuzz with clang
#                     (libFuzzer's edge coverage, AddressSanitizer), qpdf
#                     among them from Debian's source when it can be fetched,
#                     and run each over its smoke corpus
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
build_dir=${QW_BUILD_DIR:-$root/build}
jobs=${QW_JOBS:-$(nproc)}
# Paths inside the checkout hash relative, so clones in other folders share
# the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# The packages of tools/packages.txt and of any further lists given.
install_packages() {
  local wanted missing=()
  mapfile -t wanted < <(cat tools/packages.txt "$@" | grep -v -e '^#' -e '^$')
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if [ -x tools/fetch-data.sh ]; then tools/fetch-data.sh; fi
}

# The node packages some tests drive the programs with, each folder's pinned
# by its lock file and installed again only when that file changed: the
# MCP SDK client (the MCP tests and the desktop scripts that connect through
# it) and the independent .ase decoder of the swatch shell test. Without
# them those tests skip their part.
install_test_node_packages() {
  command -v npm >/dev/null || return 0
  local folder
  for folder in libs/mcp/tests/sdk libs/cli/tests/ase; do
    if [ ! "$folder/node_modules/.package-lock.json" -nt "$folder/package-lock.json" ]; then
      (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  done
}

configure_and_build() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build_dir" -j "$jobs"
}

# Debian's source of the installed qpdf, unpacked (with Debian's patches)
# into $1/qpdf-<version> once, through apt with a private state folder that
# reads the source indexes of the machine's own archives: the fuzz build
# compiles qpdf from it with the fuzzer's coverage. Prints the source folder;
# fails (and the fuzz build links the installed qpdf, uninstrumented) when
# the source cannot be had, e.g. offline.
fetch_qpdf_source() {
  local dir=$1 version upstream apt_dir file
  version=$(dpkg-query -W -f='${Version}' libqpdf-dev 2>/dev/null) || return 1
  upstream=${version#*:}
  upstream=${upstream%-*}
  if [ -f "$dir/qpdf-$upstream/include/qpdf/QPDF.hh" ] && [ "$(cat "$dir/qpdf-version" 2>/dev/null)" = "$version" ]; then
    echo "$dir/qpdf-$upstream"
    return 0
  fi
  apt_dir=$dir/apt
  rm -rf "$apt_dir" "$dir/qpdf-$upstream"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/sources.list"
  fi
  for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    case $file in
      *.sources) sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/${file##*/}" ;;
      *.list) sed -n 's/^deb \(.*\)/deb-src \1/p' "$file" >"$apt_dir/sources.list.d/${file##*/}" ;;
    esac
  done
  local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root" -qq)
  # An archive without sources (a third party's) fails its part only.
  apt-get "${apt_options[@]}" update >&2 || true
  (cd "$dir" && apt-get "${apt_options[@]}" source "qpdf=$version" >&2) || return 1
  [ -f "$dir/qpdf-$upstream/include/qpdf/QPDF.hh" ] || return 1
  echo "$version" >"$dir/qpdf-version"
  echo "$dir/qpdf-$upstream"
}

# The fuzz build: clang's own tree, only the fuzz programs and what they link.
fuzz_smoke() {
  local dir=${QW_FUZZ_BUILD_DIR:-$root/build-fuzz} qpdf_source=""
  mkdir -p "$dir/qpdf-source"
  if qpdf_source=$(fetch_qpdf_source "$dir/qpdf-source"); then
    echo "setup: qpdf is built with coverage from $qpdf_source"
  else
    qpdf_source=""
    echo "setup: qpdf's source could not be fetched; the fuzz targets link the installed qpdf, without coverage"
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang-19 CXX=clang++-19 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQW_FUZZ=ON -DQW_TESTS=OFF -DQW_FUZZ_QPDF_SOURCE="$qpdf_source"
  else
    cmake "$dir" -DQW_FUZZ_QPDF_SOURCE="$qpdf_source" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs" --target fuzz_targets
  ctest --test-dir "$dir" -L fuzz -j "$jobs" --output-on-failure --timeout 300 "$@"
}

# The targets a sanitizer run needs for the ctest arguments given: with
# labels (-L LABEL, a pattern as ctest reads it) and nothing else that picks
# tests, the test programs whose library's label matches (qw_NAME_tests and
# qw_NAME_display_tests carry the label NAME) and those of the programs
# the script tests drive that the chosen tests start; else "all". One
# target a line.
sanitizer_targets() {
  local dir=$1 labels=() label_args=() target name label commands
  shift
  while (($#)); do
    case $1 in
      -L | --label-regex) labels+=("${2:-}"); label_args+=(-L "${2:-}"); shift 2 || shift ;;
      -j | --parallel | --timeout | --repeat | --output-log) shift 2 || shift ;;
      -R | -E | -LE | -I | -U | --tests-regex | --exclude-regex | --label-exclude | --tests-information | -FA | -FS | -FC)
        echo all; return ;;
      *) shift ;;
    esac
  done
  if ((${#labels[@]} == 0)); then echo all; return; fi
  while read -r target; do
    name=${target#qw_}
    name=${name%_tests}
    name=${name%_display}
    for label in "${labels[@]}"; do
      if [[ $name =~ $label ]]; then echo "$target"; break; fi
    done
  done < <(ninja -C "$dir" -t targets all | sed -n 's/^\(qw_[A-Za-z0-9_]*_tests\): .*/\1/p' | sort -u)
  # The tests CMake adds by hand are listed before anything is built.
  commands=$(ctest --test-dir "$dir" --show-only=json-v1 "${label_args[@]}" 2>/dev/null)
  grep -q '/quirewright\(-launch\)\?"' <<<"$commands" && echo quirewright
  grep -q '/quirewright-cli"' <<<"$commands" && echo quirewright-cli
  grep -q '/qw_uikit_demo"' <<<"$commands" && echo qw_uikit_demo
  return 0
}

cmd=${1:-build}
if [ "$cmd" = fuzz ]; then
  install_packages tools/packages-fuzz.txt
  shift
  fuzz_smoke "$@"
  exit
fi
if [ "$cmd" = sanitize ] || [ "$cmd" = tsan ]; then
  # Its own folder: instrumented objects never mix with the normal build.
  if [ "$cmd" = sanitize ]; then
    build_dir=${QW_SANITIZE_BUILD_DIR:-$root/build-asan}
    option=-DQW_SANITIZE=ON
  else
    build_dir=${QW_TSAN_BUILD_DIR:-$root/build-tsan}
    option=-DQW_TSAN=ON
  fi
  install_packages
  install_test_node_packages
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option"
  fi
  shift
  # Only what the chosen tests run is built (their objects shared through
  # the compiler cache with every other checkout's sanitizer builds).
  mapfile -t targets < <(sanitizer_targets "$build_dir" "$@")
  cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
  # The sanitizers' options come with each test (see QW_SANITIZE_ENV).
  ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 900 "$@"
  exit
fi
if [ "$cmd" = test ] && [ "${QW_FUZZ_SMOKE:-1}" != 0 ]; then
  install_packages tools/packages-fuzz.txt
else
  install_packages
fi
configure_and_build
case "$cmd" in
  build) ;;
  run)
    # The main job: the sample magazine exported to PDF, checked by qpdf.
    cli="$build_dir/apps/quirewright-cli/quirewright-cli"
    "$cli" run --sample --export sample.pdf
    qpdf --check sample.pdf >/dev/null
    echo "setup: wrote $(pwd)/sample.pdf (qpdf --check passes)"
    ;;
  test)
    install_test_node_packages
    ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 300
    # The fuzz targets under clang's libFuzzer and AddressSanitizer, each
    # run once over its corpus; the tree goes afterwards, as it serves only
    # this run (./setup.sh fuzz keeps its own for longer runs).
    if [ "${QW_FUZZ_SMOKE:-1}" != 0 ]; then
      fuzz_dir=$root/build-fuzz-smoke
      QW_FUZZ_BUILD_DIR=$fuzz_dir fuzz_smoke
      rm -rf "$fuzz_dir"
    fi
    ;;
  *) echo "usage: ./setup.sh [build|run|test|sanitize [ctest args]|tsan [ctest args]|fuzz [ctest args]]" >&2; exit 2 ;;
esac
