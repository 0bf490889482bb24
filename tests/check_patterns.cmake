# cmake -DPROGRAM=<test program> -DPATTERNS=<pattern:pattern:...> -P check_patterns.cmake
# Fails unless every GoogleTest filter pattern selects at least one test of the program.
string(REPLACE ":" ";" patterns "${PATTERNS}")
if(NOT patterns)
  message(FATAL_ERROR "No patterns given for ${PROGRAM}.")
endif()
set(empty "")
foreach(pattern ${patterns})
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests "--gtest_filter=${pattern}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests --gtest_filter=${pattern} failed "
                        "(${status}): ${errors}")
  endif()
  # Each test's line is indented under its suite's line.
  if(NOT listed MATCHES "\n  [^ \n]")
    list(APPEND empty ${pattern})
  endif()
endforeach()
if(empty)
  list(JOIN empty ", " names)
  message(FATAL_ERROR "No test of ${PROGRAM} matches: ${names}")
endif()
