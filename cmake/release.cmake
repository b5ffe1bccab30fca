# The tree's release: its version and date, read from the top entry of debian/changelog.
#
#   release_read(CHANGELOG VERSION_VAR DATE_VAR)
#
# sets VERSION_VAR to the entry's version (numbers only, as project(VERSION) takes it) and
# DATE_VAR to the entry's date as YYYY-MM-DD. The changelog is the one place a release is
# recorded: the packages take their version from it, and so do both programs' --version and
# the AppStream release entry, so a release is one new entry there. Configuring again picks
# up a new entry.

function(release_read changelog version_var date_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})

  # First line: "source (VERSION) distribution; urgency=...".
  file(STRINGS ${changelog} head LIMIT_COUNT 1)
  if(NOT head MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]*)\\) ")
    message(FATAL_ERROR "${changelog}: the first line names no version: '${head}'")
  endif()
  set(version ${CMAKE_MATCH_1})
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR
      "${changelog}: version '${version}' is not MAJOR.MINOR.PATCH; the tree's version is numbers only")
  endif()

  # The entry's trailer: " -- Name <address>  Day, DD Mon YYYY HH:MM:SS +ZZZZ".
  file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${changelog}: the top entry's trailer has no date: '${trailer}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: unknown month '${CMAKE_MATCH_2}' in '${trailer}'")
  endif()
  math(EXPR month "${month} + 1")
  foreach(part month day)
    string(LENGTH "${${part}}" length)
    if(length EQUAL 1)
      set(${part} "0${${part}}")
    endif()
  endforeach()

  set(${version_var} ${version} PARENT_SCOPE)
  set(${date_var} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()
