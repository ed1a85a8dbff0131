# qw_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Makes the static library qw_<name> (alias qw::<name>) from src/*.cpp of the
# calling folder with include/ as its public headers, and, when the folder has
# tests/*.cpp, the test program qw_<name>_tests registered with CTest under
# the label <name>.
function(qw_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(srcs)
    add_library(qw_${name} STATIC ${srcs})
    target_include_directories(qw_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                               PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(qw_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # Each function in a section of its own, so that a program's link can
    # place the functions a run uses side by side (the command line's does):
    # the pages of code a run reads then hold little it does not run. The
    # desktop's own libraries are not linked so and keep one section a file.
    if(NOT name MATCHES "^desktop_")
      target_compile_options(qw_${name} PRIVATE -ffunction-sections)
    endif()
  else()
    add_library(qw_${name} INTERFACE)
    target_include_directories(qw_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(qw_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(qw::${name} ALIAS qw_${name})

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(QW_TESTS AND tests)
    set(qw_tests_folder ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    add_executable(qw_${name}_tests ${tests})
    target_include_directories(qw_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                               ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(qw_${name}_tests PRIVATE qw_${name} ${ARG_PRIVATE_DEPS} ${ARG_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    # Test data is found relative to the working folder the tests run in, so
    # the test objects do not depend on where the checkout lies.
    target_compile_definitions(qw_${name}_tests PRIVATE QW_TEST_DATA_DIR="data")
    # Tests that are also run from elsewhere find their fixtures from their
    # own folder (qw/base/testing/tests_folder.hpp), which one small made
    # source names; only that object depends on where the checkout lies.
    set(folder_source ${CMAKE_CURRENT_BINARY_DIR}/qw_${name}_tests_folder.cpp)
    string(CONCAT folder_text "// Made by CMake (qw_library); do not edit.\n#include <filesystem>\n\n"
           "namespace qw::testing {\n\nstd::filesystem::path tests_folder() { return R\"qw(@qw_tests_folder@)qw\"; }\n\n"
           "}  // namespace qw::testing\n")
    file(CONFIGURE OUTPUT ${folder_source} CONTENT "${folder_text}" @ONLY)
    target_sources(qw_${name}_tests PRIVATE ${folder_source})
    gtest_discover_tests(qw_${name}_tests PROPERTIES LABELS ${name}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
                         DISCOVERY_TIMEOUT 60)
    if(QW_SANITIZE_ENV)
      # The sanitizers' options are set on every discovered test by a file
      # CTest reads after the list of tests (a list-valued property does not
      # pass through the discovery's PROPERTIES).
      set(env_file ${CMAKE_CURRENT_BINARY_DIR}/qw_${name}_tests_sanitize.cmake)
      file(WRITE ${env_file}
           "if(qw_${name}_tests_TESTS)\n"
           "  set_tests_properties(\${qw_${name}_tests_TESTS} PROPERTIES ENVIRONMENT \"${QW_SANITIZE_ENV}\")\n"
           "endif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
    endif()
  endif()
  if(QW_TESTS AND QW_SANITIZE_ENV)
    # Tests the folder adds by hand (shell and script tests around the
    # programs) run instrumented programs too; they get the same options once
    # the folder is read.
    cmake_language(DEFER CALL qw_sanitize_folder_tests)
  endif()
endfunction()

# Under a sanitizer the programs run several times slower, so the time
# limits of the tests added by hand grow by this factor.
set(QW_SANITIZE_TIMEOUT_FACTOR 4)
function(qw_sanitize_folder_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${QW_SANITIZE_ENV})
    get_property(timeout TEST ${test} PROPERTY TIMEOUT)
    if(timeout)
      math(EXPR timeout "${timeout} * ${QW_SANITIZE_TIMEOUT_FACTOR}")
      set_property(TEST ${test} PROPERTY TIMEOUT ${timeout})
    endif()
  endforeach()
endfunction()

# qw_fuzz_target(<name> BODY <header> CALL <function> [DEPS <targets>...]
#                [SOURCES <files>...] [CORPUS <folder>] [MAX_LEN <bytes>])
# With QW_FUZZ on: the libFuzzer program qw_<name>_fuzz, whose every input
# goes to CALL(data, size) from BODY (a header in the folder's tests/, which
# the tests run over the same inputs), and the test fuzz_<name> (label
# fuzz) that runs the program once over every input of its smoke corpus
# (fuzz/corpus/<name>, or the folder given). MAX_LEN is the largest input
# libFuzzer tries, 1 MiB when none is given (libFuzzer's own guess from a
# small corpus is 4 KB, too small for a deeply nested tree or a long
# picture). Both the smoke test and tools/fuzz/run-all pass it; a longer
# run by hand, new inputs kept in a scratch folder before the seeds:
#   mkdir -p /tmp/corpus
#   build-fuzz/libs/<lib>/qw_<name>_fuzz -max_len=1048576 -max_total_time=300 /tmp/corpus libs/<lib>/fuzz/corpus/<name>
function(qw_fuzz_target name)
  if(NOT QW_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "BODY;CALL;CORPUS;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  set(program qw_${name}_fuzz)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  if(ARG_CORPUS)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  endif()
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "the fuzz target ${name} has no smoke corpus: ${corpus}")
  endif()
  add_executable(${program} ${CMAKE_SOURCE_DIR}/cmake/fuzz_entry.cpp ${ARG_SOURCES})
  target_compile_definitions(${program} PRIVATE "QW_FUZZ_BODY=\"${ARG_BODY}\"" "QW_FUZZ_ONE=${ARG_CALL}")
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${program} PRIVATE ${ARG_DEPS})
  target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${program})
  # -runs=0: the corpus is run, nothing new is tried or written.
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 1048576)
  endif()
  set(max_len -max_len=${ARG_MAX_LEN})
  add_test(NAME fuzz_${name} COMMAND ${program} -runs=0 -rss_limit_mb=4096 ${max_len} ${corpus})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz ENVIRONMENT "${QW_FUZZ_ENV}")
endfunction()

# The program's own modules, the picture module (libs/images,
# qw/images/vector_module.hpp) and the PDF object module (libs/pdf,
# qw/images/pdf_objects_module.hpp), are built into QW_MODULE_DIR. Each
# program finds them from its own folder: a small made source in every
# executable gives each module's place relative to the folder the program is
# built in (relative, so that the object does not depend on where the build
# lies), and building a program builds the modules.
set(QW_MODULE_DIR ${CMAKE_BINARY_DIR}/lib)
set(QW_VECTOR_MODULE_FILE qw_vector_pictures.so)
set(QW_PDF_OBJECTS_MODULE_FILE qw_pdf_objects.so)
function(qw_module_locations_of target)
  get_target_property(out_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT out_dir)
    get_target_property(out_dir ${target} BINARY_DIR)
  endif()
  get_target_property(bin_dir ${target} BINARY_DIR)
  set(source ${bin_dir}/${target}_modules.cpp)
  set(text "// Made by CMake (qw_module_locations_of); do not edit.\n")
  foreach(module vector:${QW_VECTOR_MODULE_FILE}:qw_vector_pictures pdf_objects:${QW_PDF_OBJECTS_MODULE_FILE}:qw_pdf_objects)
    string(REPLACE ":" ";" parts ${module})
    list(GET parts 0 name)
    list(GET parts 1 file)
    list(GET parts 2 module_target)
    file(RELATIVE_PATH location ${out_dir} ${QW_MODULE_DIR}/${file})
    string(APPEND text "extern \"C\" const char* qw_${name}_module_location();\n"
           "extern \"C\" const char* qw_${name}_module_location() { return \"${location}\"; }\n")
    add_dependencies(${target} ${module_target})
  endforeach()
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
# qw_executables(<var> <dir>): the executable targets of <dir> and of every
# folder below it, for calls deferred until every folder is read.
function(qw_executables var dir)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    qw_executables(below ${subdir})
    list(APPEND found ${below})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
# Run once every folder is read: every executable of the build gets it.
function(qw_module_locations)
  qw_executables(programs ${CMAKE_SOURCE_DIR})
  foreach(target ${programs})
    qw_module_locations_of(${target})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qw_module_locations)
