# One static library per module folder under src/, named quillery_<module>.
#
#   quillery_module(<module> DEPS <lower modules…> [LIBS <third-party…>] [PUBLIC_LIBS <third-party…>]
#                   [NO_UNITY] [APART <files…>] [PCH <headers…>])
#
# DEPS names the modules directly below this one that it calls. Tests of a
# module link only that module (and, through DEPS, what lies below it), so a
# call that points up the layers fails to link. LIBS are third-party libraries
# only the module's .cpp files use; PUBLIC_LIBS those its headers include.
# Every module's DEPS are recorded in the build folder's module_deps.txt, which
# the layering test reads to check every #include under src/.
#
# A module's files are compiled in batches (unity builds): the headers they
# share are parsed, and the templates and inline functions they share
# instantiated and compiled, once a batch. That work is most of a file's
# compile time, so by default a batch is the whole module (QUILLERY_UNITY_BATCH
# 0): a clean build takes a third less time than with batches of eight, an
# edit recompiles the whole module. Names local to a file (anonymous
# namespace, static) are unique within its module. APART names files that
# include headers whose macros would leak into the files after them (X11's):
# each compiles on its own. NO_UNITY keeps all of a module's files apart;
# -DQUILLERY_UNITY=OFF does so for every module and test (each file then must
# compile on its own, as clangd and the layering check see it).
#
# PCH names headers (<…> form, as found from src/ or the module's libraries)
# parsed once into a precompiled header that each of the module's batches is
# compiled with, when there are several: for a module whose files share heavy
# headers.
# Like the batches, it is left out with -DQUILLERY_UNITY=OFF, so a file that
# misses an #include still fails there.
option(QUILLERY_UNITY "Compile each module's and test folder's files in batches" ON)
set(QUILLERY_UNITY_BATCH 0 CACHE STRING "Files per batch in a module or test folder (0: all of them)")
function(quillery_module name)
  cmake_parse_arguments(M "NO_UNITY" "" "DEPS;LIBS;PUBLIC_LIBS;PCH;APART" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(quillery_${name} STATIC ${sources})
  if(QUILLERY_UNITY AND NOT M_NO_UNITY)
    set_target_properties(quillery_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLERY_UNITY_BATCH})
    set_source_files_properties(${M_APART} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  # A module compiled as one batch parses its headers once anyway.
  if(QUILLERY_UNITY AND M_PCH AND NOT QUILLERY_UNITY_BATCH EQUAL 0)
    target_precompile_headers(quillery_${name} PRIVATE ${M_PCH})
  endif()
  # Linked into the executable and into the window's loadable module alike.
  set_target_properties(quillery_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(quillery_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(deps)
  foreach(dep IN LISTS M_DEPS)
    list(APPEND deps quillery_${dep})
  endforeach()
  target_link_libraries(quillery_${name} PUBLIC ${deps} ${M_PUBLIC_LIBS} PRIVATE ${M_LIBS})
  list(JOIN M_DEPS " " deps_text)
  set_property(GLOBAL APPEND PROPERTY QUILLERY_MODULE_LINES "${name}: ${deps_text}")
endfunction()

# Writes module_deps.txt once every module is declared.
function(quillery_write_module_deps)
  get_property(lines GLOBAL PROPERTY QUILLERY_MODULE_LINES)
  list(JOIN lines "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/module_deps.txt "${text}\n")
endfunction()

# Defines <define>="lib<name>.so.<major>" for `target`: the SONAME of the
# library file `file` (a linker name such as libcurl.so), for a module that
# loads the library on first use instead of linking it.
#
#   quillery_soname_define(quillery_http QUILLERY_CURL_SONAME "${curl_file}")
function(quillery_soname_define target define file)
  get_filename_component(real "${file}" REALPATH)
  get_filename_component(name "${real}" NAME)
  string(REGEX MATCH "^lib[^.]+\\.so\\.[0-9]+" soname "${name}")
  if(NOT soname)
    message(FATAL_ERROR "cannot tell the SONAME of ${real}")
  endif()
  target_compile_definitions(${target} PRIVATE ${define}="${soname}")
endfunction()
