# What reaches the accessibility bus, heard by a listener on a real AT-SPI bus
# (Xvfb and a private D-Bus session); skipped only where a part is missing.
if(TARGET tests_hardening)
  # Debian's own Python: python3-pyatspi is not on the path of another one.
  set(quorvin_a11y_python python3)
  if(EXISTS /usr/bin/python3)
    set(quorvin_a11y_python /usr/bin/python3)
  endif()
  add_test(NAME tests_hardening.a11y_bus
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/with_atspi.sh"
                   ${quorvin_a11y_python} "${CMAKE_CURRENT_SOURCE_DIR}/hardening/atspi_listener.py"
                   $<TARGET_FILE:tests_hardening> a11y_bus)
  set_tests_properties(tests_hardening.a11y_bus PROPERTIES
    ENVIRONMENT "${QUORVIN_TEST_ENV}" TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
