# The training run of the profile-guided build: the instrumented engine plays
# its bench from a clean profile folder. Run with -DENGINE=... -DPROFILE=...
# -DLOG=... -P. On one thread: the counters are not updated atomically, and
# helper threads would tear them (a profile GCC then refuses); the helpers run
# the same search code as the walk.
file(REMOVE_RECURSE ${PROFILE})
execute_process(COMMAND ${ENGINE} bench --threads 1 OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "training run failed (${result}), see ${LOG}")
endif()
