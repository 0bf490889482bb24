# Test set-up of the Windows cross build, included by the top-level CMakeLists.txt in place of
# find_package(GTest) and include(GoogleTest).
#
# GoogleTest is built from Debian's sources (package googletest) with the cross compiler. Each
# layer's test program becomes one ctest test that runs whole under Wine: listing and running
# every case as its own process, as gtest_discover_tests does, would start Wine thousands of
# times.

set(gtest_disable_pthreads ON CACHE BOOL "GoogleTest uses Win32 threads on Windows" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  # GoogleTest is not our code: its warnings are not ours to fix.
  target_compile_options(${lib} PRIVATE -w)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

# Test cases that hold behaviour which Windows or Wine does not have, left out of the Wine run by
# name, each with its reason:
# - AtomicBytesTest.OnlyTheOwnerMayReadOrWrite checks the POSIX permission bits 0600; Windows
#   files have no such bits (the runtime reports 0666 for any writable file).
# - WorldProcesses.OwnProcessIsThisMachinesProcess expects this process's private bytes and handle
#   count to be above 0; Wine 8 reports both as 0 (Windows does not).
# - Resources.SampleMeasuresThisProcess expects this process's private bytes and handle count to
#   be above 0, as WorldProcesses above; tests/windows/health_win32_test.cc takes the same sample
#   through the real bindings and allows Wine's zeros.
# - HealthFilesTest.ReplayReportsOnlyWhatItShould makes symbolic links among its cases; Wine has
#   none (creating one fails with "Function not implemented").
# - Window tests that need the keyboard focus in a Tk window of the test program: under Wine on
#   the window-manager-less display that window never holds it ([focus] answers "" where the
#   Linux display, on which the pointer gives the focus, answers the window), so the focused
#   entry's border is not drawn and generated key presses reach no binding. Everything before
#   that point passes; the Linux window tests check the rest:
#   LookScreenTest.ButtonsAndLabelsShowTheirColours (its last probe, the focused entry) and the
#   three ShortcutRecorderTest cases that type into the recording window.
# - WindowWiringTest.TwoWritesThreeHundredMillisecondsApartGiveOneSave times two writes 300 ms
#   apart against the save's real 500 ms timer; under Wine one pass of the event loop over the
#   whole window can take longer than the 200 ms the test leaves, so the first write's save runs
#   before the second write. The Linux window tests run it.
# - RenderCheck.BuildsTheWindowWithdrawnWithoutThreadsInsideItsFolder checks the render check's
#   folder for the POSIX mode 0700 (Windows folders carry access lists, and the runtime reports
#   0777); RenderCheck.AFailureAtAnyStepPrintsNoPassLineAndRemovesTheFolder makes a symbolic link
#   among its cases, which Wine cannot. The Windows program's render check runs whole in
#   tests/windows/program_win32_test.cc.
set(VARNLO_WINE_EXCLUDED_varnlo_core_tests AtomicBytesTest.OnlyTheOwnerMayReadOrWrite)
set(VARNLO_WINE_EXCLUDED_varnlo_app_tests
    RenderCheck.BuildsTheWindowWithdrawnWithoutThreadsInsideItsFolder
    RenderCheck.AFailureAtAnyStepPrintsNoPassLineAndRemovesTheFolder)
set(VARNLO_WINE_EXCLUDED_varnlo_platform_tests WorldProcesses.OwnProcessIsThisMachinesProcess)
set(VARNLO_WINE_EXCLUDED_varnlo_health_tests Resources.SampleMeasuresThisProcess
                                             HealthFilesTest.ReplayReportsOnlyWhatItShould)
set(VARNLO_WINE_EXCLUDED_varnlo_ui_tk_tests LookScreenTest.ButtonsAndLabelsShowTheirColours)
set(VARNLO_WINE_EXCLUDED_varnlo_ui_window_tests
    WindowWiringTest.TwoWritesThreeHundredMillisecondsApartGiveOneSave
    ShortcutRecorderTest.HeldCtrlAltAndSFillTheRowAndCloseTheWindow
    ShortcutRecorderTest.EscAndTheCloseButtonLeaveTheRowUnchanged
    ShortcutRecorderTest.SecondRecordWhileOneIsOpenDoesNothing)

# Test sources that the Windows cross build leaves out whole, each with its reason:
# - the loopback HTTPS server of the update tests is Debian's nginx, started, watched and stopped
#   with POSIX processes and sockets (tests/support/update/nginx_server.cc); a Windows program
#   under Wine cannot start a Linux program, so the tests that talk to it (fetch_test.cc,
#   update_check_test.cc, and the diagnostics post's tests/health/diagnostics_post_test.cc) stay on
#   the Linux build, which runs them against the same code;
# - tests of another process's liveness fork a child of the test program and watch it end
#   (tests/health/child_process_test.cc): fork and zombies are POSIX-only;
# - the installation and hand-off tests (data_root_test.cc, install_files_test.cc,
#   install_native_test.cc, hand_off_test.cc) and their package helpers (packages.cc) are written
#   with POSIX means: a file-size rlimit standing in for a full disk, permission bits, waitpid on
#   the started program. Their Windows form is still to be written; the Linux build runs them;
# - the exception-hook tests run a real program that dies of an uncaught exception, with its core
#   dumps turned off through setrlimit, and wait for it (tests/health/hooks_test.cc); the
#   update jobs' program start is tested with waitpid on the started child
#   (tests/ui/runctl/process_start_test.cc): both POSIX-only, run by the Linux build;
# - the start-up's whole-process tests start the program with posix_spawn and watch its windows on
#   the X display (tests/app/program_test.cc, tests/support/app/program_process.cc); the Windows
#   program's own are tests/windows/program_win32_test.cc.
# - the window's update jobs end to end (tests/ui/window/window_updates_test.cc) run against the
#   nginx server above, with the package helpers, and wait for the restarted program with waitpid:
#   the Linux build runs them.
set(VARNLO_WINDOWS_EXCLUDED_SOURCES
    ${PROJECT_SOURCE_DIR}/tests/app/program_test.cc
    ${PROJECT_SOURCE_DIR}/tests/support/app/program_process.cc
    ${PROJECT_SOURCE_DIR}/tests/health/hooks_test.cc
    ${PROJECT_SOURCE_DIR}/tests/ui/runctl/process_start_test.cc
    ${PROJECT_SOURCE_DIR}/tests/ui/window/window_updates_test.cc
    ${PROJECT_SOURCE_DIR}/tests/support/update/nginx_server.cc
    ${PROJECT_SOURCE_DIR}/tests/support/update/packages.cc
    ${PROJECT_SOURCE_DIR}/tests/update/fetch_test.cc
    ${PROJECT_SOURCE_DIR}/tests/update/update_check_test.cc
    ${PROJECT_SOURCE_DIR}/tests/health/diagnostics_post_test.cc
    ${PROJECT_SOURCE_DIR}/tests/update/data_root_test.cc
    ${PROJECT_SOURCE_DIR}/tests/update/install_files_test.cc
    ${PROJECT_SOURCE_DIR}/tests/update/install_native_test.cc
    ${PROJECT_SOURCE_DIR}/tests/update/hand_off_test.cc
    ${PROJECT_SOURCE_DIR}/tests/health/child_process_test.cc)

# Stands in for GoogleTest's function of the same name (tests/CMakeLists.txt calls it once per
# test program): one ctest test per program, run through CMAKE_CROSSCOMPILING_EMULATOR (wine).
function(gtest_discover_tests target)
  cmake_parse_arguments(ARG "NO_PRETTY_VALUES" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  set(filter "")
  if(VARNLO_WINE_EXCLUDED_${target})
    list(JOIN VARNLO_WINE_EXCLUDED_${target} ":" excluded)
    set(filter "--gtest_filter=-${excluded}")
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${filter})
  if(ARG_PROPERTIES)  # the window tests' label and their one display
    set_tests_properties(${target} PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()
