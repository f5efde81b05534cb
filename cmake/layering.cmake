# Run at every build: the windows below the main window reach it only through
# host/, so no file of theirs includes a header of shell/.
file(GLOB_RECURSE below ${SOURCE_DIR}/terminal/* ${SOURCE_DIR}/designer/*
     ${SOURCE_DIR}/flash/* ${SOURCE_DIR}/host/* ${SOURCE_DIR}/platform/*
     ${SOURCE_DIR}/serial/*)
list(FILTER below INCLUDE REGEX "\\.(h|cpp|c)$")
set(found)
foreach(f ${below})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]shell/")
  if(lines)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    list(APPEND found "${rel}: ${lines}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "Only shell/ may include shell/ headers; go through host/windowhost.h:\n  ${text}")
endif()
