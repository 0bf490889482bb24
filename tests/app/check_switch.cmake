# Runs `varnlo --check` without a display and holds it to its one pass line and exit status 0; a
# look-alike switch must not count as "--check".
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${VARNLO} --check
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "varnlo --check exited with ${rc}")
endif()
if(NOT out MATCHES "^Varnlo import check passed\\. [0-9]+\\.[0-9]+\\.[0-9]+ [a-z0-9-]*\n$")
  message(FATAL_ERROR "unexpected check line: [${out}]")
endif()
# Without a display the normal start that a look-alike gives ends at the Tk root, so nothing waits.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${VARNLO} --Check --check-x
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
if(out MATCHES "import check passed")
  message(FATAL_ERROR "a look-alike switch ran the import check: [${out}]")
endif()
