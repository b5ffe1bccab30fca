# Puts asset files inside the program as byte arrays.
#
#   embed_files(OUTPUT NAME FILE...)
#
# adds a build step that writes OUTPUT, a C++ source defining, for the files in the order given:
#
#   extern const unsigned char *const NAME_data[];  // the bytes of each file
#   extern const size_t NAME_size[];                // the length of each file
#   extern const size_t NAME_count;                 // how many files
#
# Add OUTPUT to a target's sources. The step runs again whenever a file (or this script)
# changes. This same file is the step's script, run as
#
#   cmake -DEMBED_OUTPUT=... -DEMBED_NAME=... -P embed.cmake -- FILE...

if(NOT CMAKE_SCRIPT_MODE_FILE)
  function(embed_files output name)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DEMBED_OUTPUT=${output} -DEMBED_NAME=${name}
              -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE} -- ${ARGN}
      DEPENDS ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      COMMENT "Embedding ${name}"
      VERBATIM)
  endfunction()
  return()
endif()

# ---- Script mode: the files are the arguments after "--". ---------------------------------

set(files)
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator ON)
  endif()
endforeach()

set(arrays "")
set(pointers "")
set(sizes "")
set(index 0)
string(REPEAT "[0-9a-f]" 32 line_of_digits)
foreach(file IN LISTS files)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR length "${digits} / 2")
  if(length EQUAL 0)
    set(hex "00") # an array cannot be empty; the size says 0
  endif()
  # 16 bytes a line, each as 0xNN.
  string(REGEX REPLACE "(${line_of_digits})" "\\1\n    " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  get_filename_component(file_name "${file}" NAME)
  string(APPEND arrays "// ${file_name}\nconst unsigned char file_${index}[] = {\n    ${hex}\n};\n\n")
  string(APPEND pointers "    file_${index},\n")
  string(APPEND sizes "    ${length},\n")
  math(EXPR index "${index} + 1")
endforeach()

if(index EQUAL 0)
  message(FATAL_ERROR "embed.cmake: no files to embed")
endif()

file(WRITE "${EMBED_OUTPUT}.tmp"
  "// Made by cmake/embed.cmake from the files named below; edits here are lost.\n"
  "#include <cstddef>\n\n"
  "namespace {\n\n${arrays}} // namespace\n\n"
  "extern const unsigned char *const ${EMBED_NAME}_data[] = {\n${pointers}};\n\n"
  "extern const size_t ${EMBED_NAME}_size[] = {\n${sizes}};\n\n"
  "extern const size_t ${EMBED_NAME}_count = ${index};\n")
file(RENAME "${EMBED_OUTPUT}.tmp" "${EMBED_OUTPUT}")
