# What a Linux user reads of Tarnwick's own (its catalogue in every language, the manual
# pages) uses no other desktop's words for the panel icon and the accessibility switch.
# cmake "-DFILES=po/de.po;build/packaging/tarnwick.1;..." -P CheckLinuxWords.cmake
set(failed "")
foreach(path ${FILES})
  file(READ ${path} text)
  foreach(word "Dock" "Universal Access" "assistive devices")
    string(FIND "${text}" "${word}" at)
    if(NOT at EQUAL -1)
      string(APPEND failed "${path}: \"${word}\"\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "another desktop's words where a Linux user reads:\n${failed}")
endif()
