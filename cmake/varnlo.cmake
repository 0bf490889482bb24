# varn_library(NAME DEPS ...): the static library varn_NAME built from every .cc in src/NAME
# (platform-specific files excluded as below), or an interface target while the folder has none.
# A nested folder names its library with underscores: src/ui/tk is varn_ui_tk.
# Files ending in _win32.cc are compiled only for Windows, files ending in _posix.cc everywhere else,
# so logic files carry no #ifdef.
function(varn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" target ${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cc)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cc$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cc$")
  endif()
  if(sources)
    add_library(varn_${target} STATIC ${sources})
    target_include_directories(varn_${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(varn_${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(varn_${target} INTERFACE)
    target_include_directories(varn_${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(varn_${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
