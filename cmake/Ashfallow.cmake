# ccache, when installed, serves repeated builds (a second preset, a clean clone of the same tree)
# unless a launcher was chosen already.
find_program(ASH_CCACHE ccache)
if(ASH_CCACHE)
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_${lang}_COMPILER_LAUNCHER})
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${ASH_CCACHE})
    endif()
  endforeach()
endif()

# Shared settings for our own targets.
add_library(ash_options INTERFACE)
target_include_directories(ash_options INTERFACE ${PROJECT_SOURCE_DIR})
# Aggregates are often initialised with their leading members only; the rest keep their defaults.
target_compile_options(ash_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
target_compile_definitions(ash_options INTERFACE ASHFALLOW_VERSION="${PROJECT_VERSION}"
                                                 ASHFALLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(ASHFALLOW_WERROR)
  target_compile_options(ash_options INTERFACE -Werror)
endif()
if(ASHFALLOW_SANITIZE)
  target_compile_options(ash_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  # GCC's may-be-uninitialized analysis misfires on the sanitizers' instrumentation (and on
  # std::regex at -O1); the optimised builds keep the warning.
  target_compile_options(ash_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_options(ash_options INTERFACE -fsanitize=address,undefined)
endif()

# The JSON library is read by every component (through the reflection table) and GoogleTest by every
# test: parsed once per target instead of once per file, they take about a third off a clean build.
# ccache cannot cache files built on a precompiled header, so this is for one-off builds (the
# test suite's), not for the builds a developer repeats.
if(ASHFALLOW_PCH)
  target_precompile_headers(ash_options INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:<nlohmann/json.hpp$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<map$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>")
endif()

# ash_module(NAME SOURCES_DIR DEPS...): a static library from every .cpp of a folder.
function(ash_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ash_options ${ARGN})
endfunction()

# ash_test_suite(NAME DIR LIBS...): one GoogleTest program from every .cpp of tests/DIR, run by CTest.
function(ash_test_suite name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ash_test_support ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ASHFALLOW_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  # Test names are the suites' own (a case named by its name generator), never the bytes of a
  # parameter, so that ctest -R and the test list are the same in every build.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")
endfunction()

# ash_bench(NAME SOURCE LIBS...): a Google Benchmark program, run by ./bench.sh.
function(ash_bench name src)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY ASH_BENCHMARKS ${name})
endfunction()
