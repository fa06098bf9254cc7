# The credential store against a real Secret Service (gnome-keyring in a private
# D-Bus session), and sign-in where there is none; skipped only where
# dbus-run-session or gnome-keyring is missing.
if(TARGET tests_core)
  add_test(NAME tests_core.real_keychain
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/with_keyring.sh" unlocked $<TARGET_FILE:tests_core> real_keychain)
  # A desktop without a running keyring: one D-Bus can only activate, and none.
  foreach(mode activatable none)
    add_test(NAME tests_core.keyring_${mode}
             COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/with_keyring.sh" ${mode} $<TARGET_FILE:tests_core> real_keychain_missing)
  endforeach()
  set_tests_properties(tests_core.real_keychain tests_core.keyring_activatable tests_core.keyring_none PROPERTIES
    ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()

# The client through nginx and squid, started by the tests on loopback ports;
# where they are not installed, every case says SKIP with why, and so does CTest.
foreach(t tests_network.through_nginx tests_network.through_squid)
  if(TEST ${t})
    set_tests_properties(${t} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP: [^\n]* is not installed")
  endif()
endforeach()

# The palette check reads the feature sources.
if(TARGET tests_ui)
  target_compile_definitions(tests_ui PRIVATE QUORVIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}/src")
endif()

# The built client on a machine with no display, and what `cmake --install` puts in place.
if(TARGET quorvin)
  add_test(NAME tests_core.no_display
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/expect_no_display.sh" $<TARGET_FILE:quorvin>)
  add_test(NAME tests_core.install
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/check_install.sh" "${CMAKE_BINARY_DIR}")
  set_tests_properties(tests_core.no_display tests_core.install PROPERTIES TIMEOUT 240)
endif()
