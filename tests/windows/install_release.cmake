# Makes the compiled release's folder afresh: removes TREE, then cmake --install of the build
# folder BUILD into it (cmake/windows_release.cmake), so its index lists this build's files only.
file(REMOVE_RECURSE ${TREE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${TREE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install into ${TREE} failed (${rc})")
endif()
