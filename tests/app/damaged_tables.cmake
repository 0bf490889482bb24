# A program whose recognition tables are damaged ends before any switch runs: exit status 1, the
# decoding sentence on standard error, nothing on standard output. EMULATOR, when given, runs the
# program (Wine for the Windows build).
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --check OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected exit status 1, got ${rc}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "printed on standard output: [${out}]")
endif()
if(NOT err MATCHES "^The recognition table [A-Z_]+ is damaged: ")
  message(FATAL_ERROR "unexpected error report: [${err}]")
endif()
