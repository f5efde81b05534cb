# Run at every build: each rule names the folders whose files may not include
# headers of some other folders. The build stops with every offending line.
#
# - The windows below the main window reach it only through host/, so no
#   file of theirs includes a header of shell/.
# - The subsystems (terminal/, designer/, flash/) meet only through host/.
# - In the designer, the model, the protocol and the file formats know
#   nothing of the board or the dialogs; the dialogs know the board only
#   through its view interface.

set(failures)

# forbid(<why> FOLDERS <dir>... FORBID <prefix>... [EXCEPT <header>...])
function(forbid why)
  cmake_parse_arguments(R "" "" "FOLDERS;FORBID;EXCEPT" ${ARGN})
  set(globs)
  foreach(dir ${R_FOLDERS})
    list(APPEND globs ${SOURCE_DIR}/${dir}/*)
  endforeach()
  file(GLOB_RECURSE files ${globs})
  list(FILTER files INCLUDE REGEX "\\.(h|cpp|c)$")
  set(found)
  foreach(f ${files})
    foreach(prefix ${R_FORBID})
      file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${prefix}")
      foreach(line ${lines})
        set(allowed FALSE)
        foreach(header ${R_EXCEPT})
          if(line MATCHES "[\"<]${header}[\">]")
            set(allowed TRUE)
          endif()
        endforeach()
        if(NOT allowed)
          file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
          list(APPEND found "${rel}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(found)
    list(JOIN found "\n  " text)
    set(failures "${failures}${why}:\n  ${text}\n" PARENT_SCOPE)
  endif()
endfunction()

forbid("Only shell/ may include shell/ headers; go through host/windowhost.h"
       FOLDERS terminal designer flash host platform serial FORBID shell/)
forbid("The terminal includes nothing of the other subsystems; go through host/windowhost.h"
       FOLDERS terminal FORBID designer/ flash/)
forbid("The designer includes nothing of the other subsystems; go through host/windowhost.h"
       FOLDERS designer FORBID terminal/ flash/)
forbid("Flashing includes nothing of the other subsystems; go through host/windowhost.h"
       FOLDERS flash FORBID terminal/ designer/)
forbid("The designer's model, protocol and files include nothing of its board or dialogs"
       FOLDERS designer/model designer/protocol designer/files
       FORBID designer/board/ designer/dialogs/)
forbid("The designer's dialogs include nothing of its board but its view interface"
       FOLDERS designer/dialogs FORBID designer/board/ EXCEPT designer/board/boardview.h)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
