# libFuzzer targets, built in the test tree (clang with the sanitizers). Each
# is a CTest entry `fuzz.<name>` that runs the target over its seed corpus
# (tests/fuzz/corpus/<name>) plus a bounded number of new inputs; bench/fuzz
# runs them for longer. Add a target: fuzz_<name>.cpp, a corpus directory and
# one quorvin_fuzz_target line below.
if(NOT QUORVIN_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "QUORVIN_FUZZ needs clang: the fuzz targets are left out")
  return()
endif()

set(QUORVIN_FUZZ_DIR "${CMAKE_CURRENT_LIST_DIR}")
# Coverage feedback for the fuzzed code only, so the other tests keep their speed.
target_compile_options(quorvin_core PRIVATE -fsanitize=fuzzer-no-link
  "-fsanitize-coverage-allowlist=${QUORVIN_FUZZ_DIR}/coverage_allowlist.txt")

# quorvin_fuzz_target(<name> RUNS <new inputs in ./test> [MAX_LEN <bytes>] [LIBS <libraries>]
#                     [FLAGS <libFuzzer flags>])
function(quorvin_fuzz_target name)
  cmake_parse_arguments(ARG "" "RUNS;MAX_LEN" "LIBS;FLAGS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  set(target fuzz_${name})
  add_executable(${target} "${QUORVIN_FUZZ_DIR}/fuzz_${name}.cpp" "${QUORVIN_FUZZ_DIR}/fuzz_support.h")
  target_link_libraries(${target} PRIVATE quorvin_core ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}> -DCORPUS=${QUORVIN_FUZZ_DIR}/corpus/${name}
            -DWORK=${CMAKE_BINARY_DIR}/fuzz/work/${name} -DRUNS=${ARG_RUNS} -DMAX_LEN=${ARG_MAX_LEN}
            "-DFLAGS=${ARG_FLAGS}"
            -P ${QUORVIN_FUZZ_DIR}/run_fuzz.cmake)
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 300)
  list(JOIN ARG_FLAGS " " flags)
  set_property(GLOBAL APPEND_STRING PROPERTY QUORVIN_FUZZ_TARGETS "${name} ${ARG_MAX_LEN} ${flags}\n")
endfunction()

quorvin_fuzz_target(api_reply   RUNS 20000 MAX_LEN 32768)
quorvin_fuzz_target(json_read   RUNS 20000 MAX_LEN 8192)
quorvin_fuzz_target(cached_user RUNS 2000  MAX_LEN 8192)
# Qt's sockets keep allocations between inputs, so the leak check runs once,
# at exit, instead of after every input (it would cost most of the time).
quorvin_fuzz_target(reverb_frame RUNS 300  MAX_LEN 4096 LIBS quorvin_test_support FLAGS -detect_leaks=0)

# bench/fuzz finds the targets ("<name> <longest input> <flags>", one a line) here.
get_property(fuzz_list GLOBAL PROPERTY QUORVIN_FUZZ_TARGETS)
file(WRITE "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "${fuzz_list}")
