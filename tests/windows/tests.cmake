# The Windows layer of the self-update (publisher check, private folder,
# elevated start) is plain C++ and the Windows API: it is cross-compiled with
# mingw-w64 when that is installed, and run under Wine (run_under_wine.sh).
option(QUORVIN_WINDOWS_TESTS "Cross-compile the Windows update layer and run its tests under Wine" ON)
if(NOT QUORVIN_WINDOWS_TESTS)
  return()
endif()
set(win_dir "${CMAKE_CURRENT_LIST_DIR}")
set(win_out "${CMAKE_CURRENT_BINARY_DIR}/windows")
find_program(QUORVIN_MINGW_CXX x86_64-w64-mingw32-g++)
if(QUORVIN_MINGW_CXX)
  set(win_flags -std=c++20 -O1 -Wall -Wextra -Werror -municode -static "-I${PROJECT_SOURCE_DIR}/src")
  set(win_layer "${PROJECT_SOURCE_DIR}/src/core/services/update_verify_win.cpp"
                "${PROJECT_SOURCE_DIR}/src/core/services/update_apply_win.cpp")
  set(win_headers "${PROJECT_SOURCE_DIR}/src/core/services/update_verify_win.h"
                  "${PROJECT_SOURCE_DIR}/src/core/services/update_apply_win.h")
  set(win_launcher "")
  if(CCACHE_PROGRAM)
    set(win_launcher "${CCACHE_PROGRAM}")
  endif()
  add_custom_command(OUTPUT "${win_out}/update_win_test.exe"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${win_out}"
    COMMAND ${win_launcher} "${QUORVIN_MINGW_CXX}" ${win_flags} -o "${win_out}/update_win_test.exe"
            "${win_dir}/update_win_test.cpp" ${win_layer}
            -lwintrust -lcrypt32 -ladvapi32 -lshell32 -lole32
    DEPENDS "${win_dir}/update_win_test.cpp" ${win_layer} ${win_headers}
    COMMENT "Cross-compiling the Windows update layer with mingw-w64" VERBATIM)
  add_custom_command(OUTPUT "${win_out}/stand-in.exe"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${win_out}"
    COMMAND ${win_launcher} "${QUORVIN_MINGW_CXX}" ${win_flags} -o "${win_out}/stand-in.exe"
            "${win_dir}/stand_in_installer.cpp" -lshell32
    DEPENDS "${win_dir}/stand_in_installer.cpp"
    COMMENT "Cross-compiling the stand-in installer with mingw-w64" VERBATIM)
  add_custom_target(quorvin_windows_layer ALL DEPENDS "${win_out}/update_win_test.exe" "${win_out}/stand-in.exe")
endif()

# Skipped, with a SKIP line, where Wine or mingw-w64 is missing.
add_test(NAME windows.update_under_wine COMMAND "${win_dir}/run_under_wine.sh" "${win_out}")
set_tests_properties(windows.update_under_wine PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
