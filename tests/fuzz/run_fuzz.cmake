# One fuzz regression: the seed corpus, then RUNS executions in all, from a
# fixed seed so a run is repeatable. New inputs go to a scratch directory in
# the build tree, never into the corpus; a crash fails the test and leaves its
# input in WORK (add it to the corpus once fixed).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/new")
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -max_len=${MAX_LEN} -timeout=20 -rss_limit_mb=2048
          -max_total_time=120 -print_final_stats=1 "-artifact_prefix=${WORK}/" ${FLAGS}
          "${WORK}/new" "${CORPUS}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target failed (exit ${rc}); the input is in ${WORK}")
endif()
