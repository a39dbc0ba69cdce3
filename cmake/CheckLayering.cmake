# The layering rule: the application (app/) and the toolkit (accessibility/) see only the
# service interfaces (platform/*.h) and the utilities beneath them (platform/base/). A backend's
# headers (platform/linux/, platform/sim/, platform/common/) stay behind those interfaces, so the
# simulated desktop can stand in for the real one; only the entry point, app/main.cpp, installs
# a backend. Included at configure time, and run as `cmake -DLAYERING_SOURCE_DIR=... -P` by the build.

# A function, so that nothing it sets is left in the including scope.
function(check_layering source_dir)
  get_filename_component(source_dir ${source_dir} ABSOLUTE)
  file(GLOB_RECURSE layered_sources ${source_dir}/app/*.h ${source_dir}/app/*.cpp
                                    ${source_dir}/accessibility/*.h ${source_dir}/accessibility/*.cpp)
  list(FILTER layered_sources EXCLUDE REGEX "/app/main\\.cpp$")
  set(layering_faults "")
  foreach(source ${layered_sources})
    file(STRINGS ${source} backend_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]platform/(linux|sim|common)/")
    foreach(line ${backend_includes})
      file(RELATIVE_PATH name ${source_dir} ${source})
      string(STRIP "${line}" line)
      string(APPEND layering_faults "\n  ${name}: ${line}")
    endforeach()
  endforeach()
  if(layering_faults)
    message(FATAL_ERROR "Layering rule broken: app/ and accessibility/ include only platform/*.h and "
                        "platform/base/, never a backend (platform/linux/, platform/sim/, platform/common/), "
                        "so that either desktop can stand behind the service interfaces; only app/main.cpp "
                        "installs a backend.${layering_faults}")
  endif()
endfunction()

if(NOT DEFINED LAYERING_SOURCE_DIR)
  set(LAYERING_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
check_layering(${LAYERING_SOURCE_DIR})
