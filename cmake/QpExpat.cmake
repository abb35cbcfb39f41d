# The XML parser for Windows: expat from Debian's source package (the same
# parser the POSIX build links from the system), compiled into a static
# library that the DLL links. scripts/fetch-expat.sh fetches the newest
# version apt lists into a cache outside the build tree, at every configure.
#
# Gives the target qp_expat and QP_EXPAT_VERSION (Debian's version of it).
find_program(QP_BASH bash REQUIRED)
execute_process(
  COMMAND ${QP_BASH} ${PROJECT_SOURCE_DIR}/scripts/fetch-expat.sh
  OUTPUT_VARIABLE QP_EXPAT_DIR
  ERROR_VARIABLE qp_expat_said
  RESULT_VARIABLE qp_expat_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT qp_expat_result EQUAL 0 OR NOT EXISTS "${QP_EXPAT_DIR}/lib/xmlparse.c")
  message(FATAL_ERROR "expat's sources could not be had:\n${qp_expat_said}")
endif()
get_filename_component(qp_expat_folder "${QP_EXPAT_DIR}" NAME)
string(REGEX REPLACE "^expat-" "" QP_EXPAT_VERSION "${qp_expat_folder}")
message(STATUS "expat ${QP_EXPAT_VERSION} from ${QP_EXPAT_DIR}")
# For scripts/package.sh, which checks that the change log names it.
file(WRITE "${CMAKE_BINARY_DIR}/expat/version.txt" "${QP_EXPAT_VERSION}\n")

# Only the parser: no namespaces, no attribute offsets. The reader refuses
# every document type declaration, but Debian's security patches call code
# of the parameter-entity support (XML_DTD) from the core, so it is in, as in
# the system's library that the POSIX build links.
set(qp_expat_config "${CMAKE_BINARY_DIR}/expat/expat_config.h")
file(WRITE "${qp_expat_config}.new"
     "/* Written by QpExpat.cmake: what the module's expat is compiled with. */\n"
     "#ifndef EXPAT_CONFIG_H\n#define EXPAT_CONFIG_H 1\n"
     "#define BYTEORDER 1234\n"
     "#define HAVE_STDINT_H 1\n#define HAVE_STDLIB_H 1\n#define HAVE_STRING_H 1\n"
     "#define XML_CONTEXT_BYTES 1024\n#define XML_DTD 1\n"
     "#endif\n")
# Rewritten only when it changes, so a configure alone rebuilds nothing.
file(COPY_FILE "${qp_expat_config}.new" "${qp_expat_config}" ONLY_IF_DIFFERENT)

add_library(qp_expat STATIC
  ${QP_EXPAT_DIR}/lib/xmlparse.c
  ${QP_EXPAT_DIR}/lib/xmlrole.c
  ${QP_EXPAT_DIR}/lib/xmltok.c)
# Its own header defines WIN32_LEAN_AND_MEAN, which every target of ours gets
# on the command line; the options come after the definitions there.
target_compile_options(qp_expat PRIVATE -UWIN32_LEAN_AND_MEAN)
target_compile_definitions(qp_expat PUBLIC XML_STATIC)
target_include_directories(qp_expat PRIVATE "${CMAKE_BINARY_DIR}/expat")
target_include_directories(qp_expat SYSTEM PUBLIC "${QP_EXPAT_DIR}/lib")
# Another project's code, compiled as its authors wrote it, with our warnings
# but for the two it gives (a signed assertion, a function its DTD-less
# callers leave unused).
target_compile_options(qp_expat PRIVATE -Wno-sign-compare -Wno-unused-function)
