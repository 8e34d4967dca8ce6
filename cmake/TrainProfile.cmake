# The training run of the profile-guided build: the instrumented engine plays
# its bench, and the master search's, from a clean profile folder. Run with -DENGINE=... -DPROFILE=...
# -DLOG=... -P. On one thread: the counters are not updated atomically, and
# helper threads would tear them (a profile GCC then refuses); the helpers run
# the same search code as the walk.
file(REMOVE_RECURSE ${PROFILE})
execute_process(COMMAND ${ENGINE} bench --threads 1 OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "training run failed (${result}), see ${LOG}")
endif()
# The master search, which the bench does not run.
execute_process(COMMAND ${ENGINE} bench --master OUTPUT_FILE ${LOG}.master ERROR_FILE ${LOG}.master
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "training run of the master search failed (${result}), see ${LOG}.master")
endif()
