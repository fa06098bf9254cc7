# Ninja's moc step only re-runs for files it has scanned before, so a source
# that a glob picks up later (a new test file including its .moc, a new
# Q_OBJECT header) would never be moc'ed in an existing build tree. When the
# list of a target's sources changes, its moc step is made to run again.
function(quorvin_autogen_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  list(JOIN sources "\n" listing)
  set(listfile "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.txt")
  set(before "")
  if(EXISTS "${listfile}")
    file(READ "${listfile}" before)
  endif()
  if(NOT before STREQUAL listing)
    file(WRITE "${listfile}" "${listing}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# One static library per area, its sources found by directory so that adding a
# file needs no edit here.
function(quorvin_library name)
  cmake_parse_arguments(ARG "OWN_PCH" "PCH" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// nothing here yet\n")
    list(APPEND sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  quorvin_autogen_follows_sources(${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_PCH AND ARG_OWN_PCH)
    quorvin_precompiled_headers(${name} ${ARG_PCH} OWN)
  elseif(ARG_PCH)
    quorvin_precompiled_headers(${name} ${ARG_PCH})
  endif()
endfunction()

set(QUORVIN_PCH_HEADERS_CORE <QtCore> <QtGui> <QtNetwork> <nlohmann/json.hpp> <memory> <functional> <optional> <vector>)
set(QUORVIN_PCH_HEADERS_WIDGETS <QtCore> <QtGui> <QtWidgets> <nlohmann/json.hpp> <memory> <functional> <optional> <vector>)
set(QUORVIN_PCH_HEADERS_TESTS ${QUORVIN_PCH_HEADERS_WIDGETS} <QtTest>)

# quorvin_precompiled_headers(<target> CORE|WIDGETS|TESTS [OWN])
# One precompiled header is built per set, by the first target that asks for
# it; the others reuse it, which saves a heavy compile per target. A reusing
# target must be compiled with the same options and definitions as the one
# that built it (extra definitions of its own are fine), so a set's first
# target is one the others link (quorvin_ui, quorvin_test_support). OWN: the
# target builds its own and shares it with none, for a target with options of
# its own (quorvin_core carries the fuzzers' coverage flags in the test tree).
function(quorvin_precompiled_headers target set)
  get_property(owner GLOBAL PROPERTY QUORVIN_PCH_OWNER_${set})
  if("OWN" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE ${QUORVIN_PCH_HEADERS_${set}})
  elseif(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QUORVIN_PCH_HEADERS_${set}})
    set_property(GLOBAL PROPERTY QUORVIN_PCH_OWNER_${set} ${target})
  endif()
endfunction()
