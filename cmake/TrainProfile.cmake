# The training run of the profile-guided build: the instrumented engine plays
# its bench from a clean profile folder. Run with -DENGINE=... -DPROFILE=...
# -DLOG=... -P.
file(REMOVE_RECURSE ${PROFILE})
execute_process(COMMAND ${ENGINE} bench OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "training run failed (${result}), see ${LOG}")
endif()
