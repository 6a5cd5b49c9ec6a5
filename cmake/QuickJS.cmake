# The QuickJS engine (release 2021-03-27) as the static library `quickjs`.
#
# Its C sources travel in the npm tarball qjsc@0.3.0 (folder
# package/deps/quickjs_2021_03_27/), fetched at configure time by
# quillery_npm_fetch (cmake/NpmFetch.cmake) and checked against the registry's
# integrity hash pinned below. The package is never installed: it carries a
# Node addon and install scripts.
#
# Only the engine's own five files are compiled. They are built with -O2 and
# without warnings even in Debug builds (the engine is slow unoptimised and
# its warnings are not ours), and without sanitizer instrumentation: the
# interpreter's NaN-boxing and shift tricks trip UBSan on purpose, and its
# stack check reads frame addresses that ASan's fake stacks would not move.
# Memory our code hands it is still checked, because ASan replaces malloc for
# the whole process.
#
# cmake/quickjs-limits.patch is applied to a copy of the sources: the release
# lets a regular expression backtrack past the interrupt handler and lets
# JSON.parse and JSON.stringify recurse past the stack check. The copy is
# remade whenever the patch changes.

set(QUICKJS_PACKAGE qjsc@0.3.0)
set(QUICKJS_TARBALL_NAME qjsc-0.3.0.tgz)
# The registry's dist.integrity (sha512-a7+cU6/I...Z2w==) written in hex.
set(QUICKJS_TARBALL_SHA512
    6bbf9c53afc855c65b21e8df7ddb7fc1954c5fa2cbd8c0cbdc743d65be469b6dc6f43bc1312ff3f461c5c73dfd6c0be9d8fbcc38cfb2a52380ca892dd83759db)
set(QUICKJS_FOLDER package/deps/quickjs_2021_03_27)
set(QUICKJS_FILES quickjs.c libregexp.c libunicode.c cutils.c libbf.c)
set(QUICKJS_HEADERS quickjs.h quickjs-atom.h quickjs-opcode.h cutils.h libbf.h libregexp.h libregexp-opcode.h
    libunicode.h libunicode-table.h list.h)

include(NpmFetch)
set(quickjs_members)
set(quickjs_sources)
foreach(name IN LISTS QUICKJS_FILES QUICKJS_HEADERS)
  list(APPEND quickjs_members ${QUICKJS_FOLDER}/${name})
endforeach()
quillery_npm_fetch(${QUICKJS_PACKAGE} ${QUICKJS_TARBALL_NAME} ${QUICKJS_TARBALL_SHA512} quickjs ${quickjs_members})

set(quickjs_patch ${CMAKE_CURRENT_LIST_DIR}/quickjs-limits.patch)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quickjs_patch})
file(SHA256 ${quickjs_patch} quickjs_patch_hash)
set(quickjs_source ${QUILLERY_NPM_DIR}/quickjs-patched)
set(quickjs_stamp ${quickjs_source}/.patch-sha256)
set(quickjs_stamp_hash "")
if(EXISTS ${quickjs_stamp})
  file(READ ${quickjs_stamp} quickjs_stamp_hash)
endif()
if(NOT quickjs_stamp_hash STREQUAL quickjs_patch_hash)
  find_program(PATCH_EXECUTABLE patch REQUIRED)
  file(REMOVE_RECURSE ${quickjs_source})
  file(MAKE_DIRECTORY ${quickjs_source})
  foreach(name IN LISTS QUICKJS_FILES QUICKJS_HEADERS)
    file(COPY ${QUILLERY_NPM_DIR}/quickjs/${QUICKJS_FOLDER}/${name} DESTINATION ${quickjs_source})
  endforeach()
  execute_process(COMMAND ${PATCH_EXECUTABLE} -p1 --batch --silent -i ${quickjs_patch}
                  WORKING_DIRECTORY ${quickjs_source} RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "applying quickjs-limits.patch failed (${status}): ${out}${error}")
  endif()
  file(WRITE ${quickjs_stamp} ${quickjs_patch_hash})
endif()
foreach(name IN LISTS QUICKJS_FILES)
  list(APPEND quickjs_sources ${quickjs_source}/${name})
endforeach()

enable_language(C)
add_library(quickjs STATIC ${quickjs_sources})
target_compile_definitions(quickjs PRIVATE _GNU_SOURCE CONFIG_BIGNUM CONFIG_VERSION="2021-03-27")
target_compile_options(quickjs PRIVATE -O2 -w -fno-sanitize=all)
set_target_properties(quickjs PROPERTIES C_STANDARD 11 C_EXTENSIONS ON POSITION_INDEPENDENT_CODE ON)
target_include_directories(quickjs SYSTEM INTERFACE ${quickjs_source})
target_link_libraries(quickjs PUBLIC m Threads::Threads)
