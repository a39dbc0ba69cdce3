cmake_policy(SET CMP0007 NEW)
# Copies app/ and accessibility/ into a scratch tree, breaks the layering rule in one file at a
# time and expects the check to refuse it by name; the untouched copy must pass.
set(tree ${WORK_DIR}/layering-tree)
set(cases "none|"
          "app/CopyWatcher.cpp|#include \"platform/sim/Desktop.h\""
          "accessibility/UIElementReading.cpp|#include \"platform/linux/AtspiBus.h\""
          "app/CopyNotifications.h|#include <platform/common/ResourcesFolder.h>")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  file(REMOVE_RECURSE ${tree})
  file(COPY ${SOURCE_DIR}/app ${SOURCE_DIR}/accessibility DESTINATION ${tree})
  if(NOT file STREQUAL "none")
    if(NOT EXISTS ${tree}/${file})
      message(FATAL_ERROR "${file} is no file of the tree")
    endif()
    file(APPEND ${tree}/${file} "${include}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYERING_SOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE status ERROR_VARIABLE output)
  if(file STREQUAL "none")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the untouched tree was refused:\n${output}")
    endif()
  elseif(status EQUAL 0 OR NOT output MATCHES "Layering rule broken" OR NOT output MATCHES "${file}: ")
    message(FATAL_ERROR "${file} with ${include} was not refused by name (status ${status}):\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${tree})
