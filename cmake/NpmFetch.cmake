# npm tarballs fetched at configure time, never committed and never installed.
#
# A tarball is fetched with `npm pack NAME@VERSION --ignore-scripts` (its
# install scripts never run), checked against the registry's integrity hash
# (sha512, written in hex) and the members named are unpacked into the build
# folder. A tarball already there with the right hash is reused, so a
# reconfigure needs no network.
include_guard(GLOBAL)
set(QUILLERY_NPM_DIR ${PROJECT_BINARY_DIR}/_deps/npm)

# quillery_npm_fetch(<package@version> <tarball name> <sha512 in hex> <dir> <members…>)
# leaves the members unpacked under ${QUILLERY_NPM_DIR}/<dir>.
function(quillery_npm_fetch package tarball sha512 dir)
  set(members ${ARGN})
  set(folder ${QUILLERY_NPM_DIR}/${dir})
  set(file ${folder}/${tarball})
  set(ok FALSE)
  if(EXISTS ${file})
    file(SHA512 ${file} hash)
    if(hash STREQUAL sha512)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    find_program(NPM_EXECUTABLE npm REQUIRED)
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    message(STATUS "Fetching ${package} with npm pack")
    execute_process(COMMAND ${NPM_EXECUTABLE} pack ${package} --ignore-scripts --silent
                    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "npm pack ${package} failed (${status}): ${error}")
    endif()
    file(SHA512 ${file} hash)
    if(NOT hash STREQUAL sha512)
      file(REMOVE ${file})
      message(FATAL_ERROR "${tarball} does not match the pinned sha512; refusing to use it")
    endif()
  endif()
  set(unpacked TRUE)
  foreach(member IN LISTS members)
    if(NOT EXISTS ${folder}/${member})
      set(unpacked FALSE)
    endif()
  endforeach()
  if(NOT unpacked)
    file(ARCHIVE_EXTRACT INPUT ${file} DESTINATION ${folder} PATTERNS ${members})
  endif()
endfunction()
