# Fails when a source file under SOURCES, other than the owner of the program's threads
# (health/process_info.h and .cc), starts a thread or lets one go by itself: a std::thread or
# std::jthread, std::async, a detach, or the system's own thread starts. Every thread of the
# program starts through start_program_thread, which counts it to its last instruction, starts
# nothing inside the hidden render check, hands an error that escapes it to the thread hook and
# says how the end of the process treats it.
#
#   cmake -DSOURCES=<folder> -P tests/health/thread_starts.cmake
if(NOT IS_DIRECTORY "${SOURCES}")
  message(FATAL_ERROR "SOURCES must name a folder of sources; got \"${SOURCES}\".")
endif()
file(GLOB_RECURSE files "${SOURCES}/*.cc" "${SOURCES}/*.h")
set(found "")
foreach(file IN LISTS files)
  if(file MATCHES "/health/process_info\\.(h|cc)$")
    continue()
  endif()
  file(READ "${file}" text)
  # Line comments go first: they may name what the code must not do.
  string(REGEX REPLACE "//[^\n]*" "" code "${text}")
  string(REGEX MATCHALL
         "std::j?thread[^:A-Za-z0-9_]|std::async[^A-Za-z0-9_]|[.>]detach *\\(|pthread_create|CreateThread|_beginthread"
         hits "${code}")
  if(hits)
    string(REPLACE ";" ", " hits "${hits}")
    string(APPEND found "  ${file}: ${hits}\n")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR
          "Threads started or let go outside start_program_thread (src/health/process_info.h):\n"
          "${found}")
endif()
