# Runs the tool on one scenario and compares what it printed (standard output, then standard
# error) with the expected transcript byte for byte, and its exit status with STATUS.
# cmake -DTOOL=... -DSCENARIO=... -DEXPECTED=... -DOUTPUT=... -DSTATUS=0 -P CompareTranscript.cmake
execute_process(COMMAND ${TOOL} ${SCENARIO}
                OUTPUT_FILE ${OUTPUT}
                ERROR_FILE ${OUTPUT}.err
                RESULT_VARIABLE status)
file(READ ${OUTPUT} printed)
file(READ ${OUTPUT}.err errors)
file(WRITE ${OUTPUT} "${printed}${errors}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "${SCENARIO}: exit status ${status}, expected ${STATUS}\n${printed}${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${EXPECTED} ${OUTPUT})
  message(FATAL_ERROR "${SCENARIO}: the transcript differs from ${EXPECTED} (the new one is ${OUTPUT})")
endif()
