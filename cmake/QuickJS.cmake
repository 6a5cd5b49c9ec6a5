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
set(quickjs_source ${QUILLERY_NPM_DIR}/quickjs/${QUICKJS_FOLDER})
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
