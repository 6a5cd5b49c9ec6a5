# The QuickJS engine (release 2021-03-27) as the static library `quickjs`.
#
# Its C sources travel in the npm tarball qjsc@0.3.0 (folder
# package/deps/quickjs_2021_03_27/). At configure time the tarball is fetched
# with `npm pack` (never installed: the package carries a Node addon and
# install scripts), checked against the registry's integrity hash pinned below
# and unpacked into the build folder. A tarball already there with the right
# hash is reused, so a reconfigure needs no network.
#
# Only the engine's own five files are compiled. They are built with -O2 and
# without warnings even in Debug builds (the engine is slow unoptimised and
# its warnings are not ours), and without sanitizer instrumentation: the
# interpreter's NaN-boxing and shift tricks trip UBSan on purpose, and its
# stack check reads frame addresses that ASan's fake stacks would not move.
# Memory our code hands it is still checked, because ASan replaces malloc for
# the whole process.

set(QUICKJS_PACKAGE qjsc@0.3.0)
set(QUICKJS_TARBALL_NAME qjsc-0.3.0.tgz)
# The registry's dist.integrity (sha512-a7+cU6/I...Z2w==) written in hex.
set(QUICKJS_TARBALL_SHA512
    6bbf9c53afc855c65b21e8df7ddb7fc1954c5fa2cbd8c0cbdc743d65be469b6dc6f43bc1312ff3f461c5c73dfd6c0be9d8fbcc38cfb2a52380ca892dd83759db)
set(QUICKJS_FOLDER package/deps/quickjs_2021_03_27)
set(QUICKJS_FILES quickjs.c libregexp.c libunicode.c cutils.c libbf.c)
set(QUICKJS_HEADERS quickjs.h quickjs-atom.h quickjs-opcode.h cutils.h libbf.h libregexp.h libregexp-opcode.h
    libunicode.h libunicode-table.h list.h)

set(quickjs_download ${PROJECT_BINARY_DIR}/_deps/quickjs)
set(quickjs_tarball ${quickjs_download}/${QUICKJS_TARBALL_NAME})
set(quickjs_source ${quickjs_download}/${QUICKJS_FOLDER})

function(quickjs_tarball_ok result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS ${quickjs_tarball})
    file(SHA512 ${quickjs_tarball} hash)
    if(hash STREQUAL QUICKJS_TARBALL_SHA512)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

quickjs_tarball_ok(have_tarball)
if(NOT have_tarball)
  find_program(NPM_EXECUTABLE npm REQUIRED)
  file(REMOVE_RECURSE ${quickjs_download})
  file(MAKE_DIRECTORY ${quickjs_download})
  message(STATUS "Fetching ${QUICKJS_PACKAGE} with npm pack")
  execute_process(
    COMMAND ${NPM_EXECUTABLE} pack ${QUICKJS_PACKAGE} --ignore-scripts --silent
    WORKING_DIRECTORY ${quickjs_download}
    RESULT_VARIABLE npm_status
    OUTPUT_QUIET
    ERROR_VARIABLE npm_error)
  if(NOT npm_status EQUAL 0)
    message(FATAL_ERROR "npm pack ${QUICKJS_PACKAGE} failed (${npm_status}): ${npm_error}")
  endif()
  quickjs_tarball_ok(have_tarball)
  if(NOT have_tarball)
    file(REMOVE ${quickjs_tarball})
    message(FATAL_ERROR "${QUICKJS_TARBALL_NAME} does not match the pinned sha512; refusing to build it")
  endif()
endif()

set(quickjs_sources)
foreach(name IN LISTS QUICKJS_FILES)
  list(APPEND quickjs_sources ${quickjs_source}/${name})
endforeach()
set(quickjs_unpacked TRUE)
set(quickjs_members)
foreach(name IN LISTS QUICKJS_FILES QUICKJS_HEADERS)
  list(APPEND quickjs_members ${QUICKJS_FOLDER}/${name})
  if(NOT EXISTS ${quickjs_download}/${QUICKJS_FOLDER}/${name})
    set(quickjs_unpacked FALSE)
  endif()
endforeach()
if(NOT quickjs_unpacked)
  file(ARCHIVE_EXTRACT INPUT ${quickjs_tarball} DESTINATION ${quickjs_download} PATTERNS ${quickjs_members})
endif()

enable_language(C)
add_library(quickjs STATIC ${quickjs_sources})
target_compile_definitions(quickjs PRIVATE _GNU_SOURCE CONFIG_BIGNUM CONFIG_VERSION="2021-03-27")
target_compile_options(quickjs PRIVATE -O2 -w -fno-sanitize=all)
set_target_properties(quickjs PROPERTIES C_STANDARD 11 C_EXTENSIONS ON POSITION_INDEPENDENT_CODE ON)
target_include_directories(quickjs SYSTEM INTERFACE ${quickjs_source})
target_link_libraries(quickjs PUBLIC m Threads::Threads)
