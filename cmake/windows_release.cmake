# The compiled release's folder as the Windows build's install tree (cmake --install), the layout
# a compiled-release package carries below its "Varnlo/" folder:
#   Varnlo.exe, tcl86.dll, tk86.dll          the program and the two DLLs it loads from its folder
#   lib/tcl8.6, lib/tk8.6, lib/tcl8          the Tcl and Tk script libraries found beside it
#   certs/cacert.pem                         the CA bundle that setup_certificates points at
#   release.json                             the file index: every other file, its mode and SHA-256
# Included by the top-level CMakeLists.txt for the Windows program with its window.

# Debian's CA bundle (package ca-certificates), the trust store a compiled release ships.
set(VARNLO_RELEASE_CA_BUNDLE /etc/ssl/certs/ca-certificates.crt CACHE FILEPATH
    "CA bundle shipped as certs/cacert.pem in the compiled release")
if(NOT EXISTS ${VARNLO_RELEASE_CA_BUNDLE})
  message(FATAL_ERROR "${VARNLO_RELEASE_CA_BUNDLE} is missing: install ca-certificates "
                      "(scripts/install-deps).")
endif()

set(exe_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                    WORLD_EXECUTE)
install(PROGRAMS $<TARGET_FILE:varnlo> DESTINATION . RENAME Varnlo.exe
        PERMISSIONS ${exe_permissions})
# The release carries no debugging information (a tenth of the size); its symbols stay.
if(CMAKE_STRIP)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Varnlo.exe\"
                                RESULT_VARIABLE rc)
                if(NOT rc EQUAL 0)
                  message(FATAL_ERROR \"Varnlo.exe could not be stripped\")
                endif()")
endif()
install(PROGRAMS ${VARNLO_WINDOWS_RUNTIME_FILES} DESTINATION . PERMISSIONS ${exe_permissions})
foreach(library tcl8.6 tk8.6 tcl8)
  install(DIRECTORY ${VARNLO_WINDOWS_DEPS_PREFIX}/lib/${library} DESTINATION lib
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
install(FILES ${VARNLO_RELEASE_CA_BUNDLE} DESTINATION certs RENAME cacert.pem)
# Last, over everything installed before it: the index of the whole folder.
install(CODE "set(VARNLO_RELEASE_VERSION \"${PROJECT_VERSION}\")
set(VARNLO_RELEASE_TARGET \"${VARNLO_TARGET}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release_index.cmake)
