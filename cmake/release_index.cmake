# Writes release.json into the installed release folder (run by cmake --install, after every
# other file is in place): {"files": {<path>: {"mode": 493|420, "sha256": <hex>}, ...},
# "version": ..., "target": ...}, the index that a compiled-release package's verification reads.
# Paths use "/" below the release folder, in sorted order; the index does not list itself.
# Programs and DLLs get mode 493 (0755), every other file 420 (0644): the modes the installation
# gives them on systems with permission bits.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE files RELATIVE ${root} LIST_DIRECTORIES false ${root}/*)
list(REMOVE_ITEM files release.json)
list(SORT files)
set(entries "")
foreach(file ${files})
  if(IS_SYMLINK ${root}/${file})
    message(FATAL_ERROR "${root}/${file} is a link; a release holds regular files only.")
  endif()
  file(SHA256 ${root}/${file} digest)
  if(file MATCHES "\\.(exe|dll)$")
    set(mode 493)
  else()
    set(mode 420)
  endif()
  # Names are plain ASCII here; a quote or a backslash is escaped all the same.
  string(REPLACE "\\" "\\\\" key "${file}")
  string(REPLACE "\"" "\\\"" key "${key}")
  list(APPEND entries "\"${key}\": {\"mode\": ${mode}, \"sha256\": \"${digest}\"}")
endforeach()
list(JOIN entries ",\n  " body)
file(WRITE ${root}/release.json
     "{\"files\": {\n  ${body}\n}, \"version\": \"${VARNLO_RELEASE_VERSION}\", \"target\": \"${VARNLO_RELEASE_TARGET}\"}\n")
list(LENGTH files count)
message(STATUS "release.json: ${count} files, version ${VARNLO_RELEASE_VERSION}")
