# Programs and scripts the tests start as other processes.

# Applies an update in a child process (tests/core/services/test_update_apply.cpp).
add_executable(quorvin-update-child "${CMAKE_CURRENT_LIST_DIR}/update_child_main.cpp")
target_link_libraries(quorvin-update-child PRIVATE quorvin_core)

if(TARGET tests_network)
  add_dependencies(tests_network quorvin-update-child)
  target_compile_definitions(tests_network PRIVATE
    # Where scripts/setup installs the npm peers of the real-time conformance test.
    QUORVIN_NPM_MODULES="${PROJECT_SOURCE_DIR}/build/deps/npm/node_modules"
    QUORVIN_TESTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests"
    QUORVIN_UPDATE_CHILD="$<TARGET_FILE:quorvin-update-child>")
endif()
