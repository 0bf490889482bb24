# The Windows builds of Tcl/Tk, OpenSSL, libcurl and libzip that scripts/build-windows-deps makes
# from Debian's source packages, as the same imported targets the host build gets from
# find_package and pkg-config: OpenSSL::SSL, OpenSSL::Crypto, CURL::libcurl, PkgConfig::LIBZIP,
# PkgConfig::TCLTK. Included by the top-level CMakeLists.txt for WIN32 when
# VARNLO_WINDOWS_DEPS_PREFIX names that script's prefix.
#
# OpenSSL, libcurl and libzip are linked statically, so the program imports only Windows's own
# DLLs for them. Tcl and Tk are DLLs (tcl86.dll, tk86.dll) loaded from the program's own folder,
# with their script libraries in lib/ beside the program (lib/tcl8.6, lib/tk8.6 and Tcl's module
# folder lib/tcl8); the build copies them next to its programs.

set(deps ${VARNLO_WINDOWS_DEPS_PREFIX})
foreach(file include/openssl/ssl.h include/curl/curl.h include/zip.h include/tcl.h include/tk.h
             lib/libssl.a lib/libcrypto.a lib/libcurl.a lib/libzip.a bin/tcl86.dll bin/tk86.dll
             lib/libtcl86.dll.a lib/libtk86.dll.a
             lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl)
  if(NOT EXISTS ${deps}/${file})
    message(FATAL_ERROR "VARNLO_WINDOWS_DEPS_PREFIX=${deps} lacks ${file}: run "
                        "scripts/build-windows-deps, which prints the prefix to use.")
  endif()
endforeach()

add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION ${deps}/lib/libcrypto.a
                      INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
                      INTERFACE_LINK_LIBRARIES "ws2_32;gdi32;crypt32;bcrypt;advapi32;user32")
add_library(OpenSSL::SSL STATIC IMPORTED)
set_target_properties(OpenSSL::SSL PROPERTIES IMPORTED_LOCATION ${deps}/lib/libssl.a
                      INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
                      INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES IMPORTED_LOCATION ${deps}/lib/libcurl.a
                      INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
                      INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
                      INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;ZLIB::ZLIB;ws2_32;crypt32;wldap32")
add_library(PkgConfig::LIBZIP STATIC IMPORTED)
set_target_properties(PkgConfig::LIBZIP PROPERTIES IMPORTED_LOCATION ${deps}/lib/libzip.a
                      INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
                      INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
                      INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;bcrypt;advapi32")

# Tcl/Tk: headers (Tk's include holds its own X11 folder of Xlib emulation headers) and the
# import libraries of the two DLLs, which are found at run time beside the program.
add_library(PkgConfig::TCLTK INTERFACE IMPORTED)
set_target_properties(PkgConfig::TCLTK PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
                      INTERFACE_LINK_LIBRARIES "${deps}/lib/libtk86.dll.a;${deps}/lib/libtcl86.dll.a")

# Copies the DLLs and the script libraries beside the programs: into `folder`, at build time, and
# again whenever the prefix changes.
set(VARNLO_WINDOWS_RUNTIME_FILES ${deps}/bin/tcl86.dll ${deps}/bin/tk86.dll)
function(varn_windows_runtime folder)
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(stamp ${CMAKE_BINARY_DIR}/windows-runtime-${id}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/lib
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VARNLO_WINDOWS_RUNTIME_FILES} ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${deps}/lib/tcl8.6 ${folder}/lib/tcl8.6
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${deps}/lib/tcl8 ${folder}/lib/tcl8
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${deps}/lib/tk8.6 ${folder}/lib/tk8.6
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${VARNLO_WINDOWS_RUNTIME_FILES}
    COMMENT "Tcl/Tk DLLs and script libraries into ${folder}")
  add_custom_target(varn_windows_runtime_${id} ALL DEPENDS ${stamp})
endfunction()

# varnlo.exe sits at the top of the build folder, the layers' test programs in tests/.
varn_windows_runtime(${CMAKE_BINARY_DIR})
varn_windows_runtime(${CMAKE_BINARY_DIR}/tests)
