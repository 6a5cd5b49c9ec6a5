# Writes a text file into a C++ source as a byte array, at build time.
#
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=NAME [-DLINES=n] -P EmbedText.cmake
#
# The source defines `extern const std::string_view NAME` in namespace
# quillery, holding the file's bytes exactly; its array is named after NAME,
# so several such sources can share one unity batch. With LINES the file must
# have exactly that many newline-terminated lines, or the build stops.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
if(DEFINED LINES)
  file(READ ${INPUT} text)
  string(REGEX MATCHALL "\n" newlines "${text}")
  list(LENGTH newlines count)
  string(REGEX MATCH "\n$" ends_with_newline "${text}")
  if(NOT count EQUAL LINES OR NOT ends_with_newline)
    message(FATAL_ERROR "${INPUT} must have exactly ${LINES} newline-terminated lines (it has ${count} line breaks)")
  endif()
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
  "// Generated from ${INPUT} at build time; do not edit.\n"
  "#include <string_view>\n"
  "namespace quillery {\n"
  "namespace {\n"
  "constexpr char ${SYMBOL}_bytes[] = {${bytes} '\\0'};\n"
  "}\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}{${SYMBOL}_bytes, ${size}};\n"
  "}  // namespace quillery\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
