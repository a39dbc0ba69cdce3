# Each language holds every text the sources mark, translated, none fuzzy: the catalogue is
# made afresh from the sources (not taken from tarnwick.pot, which may be stale) and each
# po/<language>.po compared with it.
# cmake -DXGETTEXT=... -DMSGCMP=... -DMSGFMT=... -DSOURCE_DIR=... -DWORK=... "-DLANGUAGES=de;..."
#       "-DSOURCES=app/main.cpp;..." -P CheckTranslations.cmake
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=marked --output=${WORK}/fresh.pot
                        ${SOURCES}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${errors}")
endif()
set(failed "")
foreach(language ${LANGUAGES})
  set(po ${SOURCE_DIR}/po/${language}.po)
  execute_process(COMMAND ${MSGCMP} ${po} ${WORK}/fresh.pot RESULT_VARIABLE status ERROR_VARIABLE missing)
  if(NOT status EQUAL 0)
    string(APPEND failed "${language}: texts of the sources it lacks:\n${missing}\n")
  endif()
  execute_process(COMMAND ${MSGFMT} --check --statistics -o ${WORK}/${language}.mo ${po}
                  RESULT_VARIABLE status ERROR_VARIABLE statistics)
  message(STATUS "${language}: ${statistics}")
  if(NOT status EQUAL 0 OR statistics MATCHES "untranslated|fuzzy|warning")
    string(APPEND failed "${language}: ${statistics}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
