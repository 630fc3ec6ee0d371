# ccache, when installed, serves repeated builds (a second preset, a clean clone of the same tree)
# unless a launcher was chosen already.
# With precompiled headers ccache is told what it may overlook (the header's own time stamps and
# the time macros), or it would cache nothing built on them.
find_program(ASH_CCACHE ccache)
if(ASH_CCACHE)
  set(ash_launcher ${ASH_CCACHE})
  if(ASHFALLOW_PCH)
    set(ash_launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ASH_CCACHE})
  endif()
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_${lang}_COMPILER_LAUNCHER})
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${ash_launcher})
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
# test. With ASHFALLOW_PCH they are precompiled once for the whole build, not once per target:
# ash_pch holds the common headers and ash_pch_test adds GoogleTest, and every other target of ours
# reuses one of the two (ash_reuse_pch, called for every target once all are defined). It is the
# test suite's build that uses them (the asan preset).
set(ASH_PCH_HEADERS)
foreach(h nlohmann/json.hpp string vector memory functional map algorithm)
  list(APPEND ASH_PCH_HEADERS "$<$<COMPILE_LANGUAGE:CXX>:<${h}$<ANGLE-R>>")
endforeach()
if(ASHFALLOW_PCH)
  add_library(ash_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(ash_pch PUBLIC ash_options)
  target_precompile_headers(ash_pch PRIVATE ${ASH_PCH_HEADERS})
endif()

# Gives each C++ target of ours under `dir` the shared precompiled header: the test one for
# programs that link GoogleTest, the common one for the rest.
function(ash_reuse_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t MATCHES "^ash_pch")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    set(test_target OFF)
    set(ours OFF)
    foreach(l IN LISTS libs)
      if(l MATCHES "^GTest::")
        set(test_target ON)
      endif()
      if(l MATCHES "^ash_")
        set(ours ON)
      endif()
    endforeach()
    if(NOT ours)
      continue()
    endif()
    if(test_target)
      target_precompile_headers(${t} REUSE_FROM ash_pch_test)
    else()
      target_precompile_headers(${t} REUSE_FROM ash_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    ash_reuse_pch(${d})
  endforeach()
endfunction()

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
