# Programs and scripts the tests start as other processes.

# Where scripts/setup installs the npm peers of the real-time conformance test.
if(TARGET tests_network)
  target_compile_definitions(tests_network PRIVATE
    QUORVIN_NPM_MODULES="${PROJECT_SOURCE_DIR}/build/deps/npm/node_modules"
    QUORVIN_TESTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
endif()
