# Runs the Windows build's `varnlo.exe --check` under Wine and holds it to its one pass line, with
# the Windows target, and exit status 0, on the output it was given (a pipe here; a console is
# tested in tests/windows/program_win32_test.cc), and nothing on its error output. The C runtime
# ends the line with CR LF.
execute_process(COMMAND ${WINE} ${VARNLO} --check OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "varnlo.exe --check exited with ${rc}")
endif()
if(NOT out MATCHES "^Varnlo import check passed\\. [0-9]+\\.[0-9]+\\.[0-9]+ windows-x64\r?\n$")
  message(FATAL_ERROR "unexpected check line: [${out}]")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "varnlo.exe --check wrote to its error output: [${err}]")
endif()
