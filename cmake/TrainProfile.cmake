# The training run of the profile-guided build: the instrumented copy is
# configured and built in WORK/build, and its engine plays its bench, then the
# master search's, from a clean profile folder. Each step writes its log in
# WORK, shown only when the step fails: the real build compiles the same
# sources and shows their warnings. Run with -DSOURCE=... -DWORK=...
# -DPROFILE=... -DGENERATOR=... -DJOBS=... and the real build's settings
# (-DBUILD_TYPE, -DCXX, -DCXX_FLAGS, -DNATIVE, -DDEB, and -DROOMS, its room
# folders, so that both builds name every header alike, which the profile's
# checks compare) -P.
#
# The bench runs on one thread: the counters are not updated atomically, and
# helper threads would tear them (a profile GCC then refuses); the helpers run
# the same search code as the walk.
function(step name)
  execute_process(COMMAND ${ARGN} OUTPUT_FILE ${WORK}/${name}.log ERROR_FILE ${WORK}/${name}.log
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(STRINGS ${WORK}/${name}.log _lines)
    list(LENGTH _lines _n)
    if(_n GREATER 40)
      math(EXPR _from "${_n} - 40")
      list(SUBLIST _lines ${_from} 40 _lines)
    endif()
    list(JOIN _lines "\n" _tail)
    message(FATAL_ERROR "profile training: the ${name} step failed (${result}), see ${WORK}/${name}.log:\n${_tail}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
step(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
     -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DVELKRIS_NATIVE=${NATIVE} -DVELKRIS_DEB=${DEB}
     -DVELKRIS_TESTS=OFF -DVELKRIS_BENCH=OFF -DVELKRIS_PROFILE_GENERATE=${PROFILE} -DVELKRIS_ROOMS_DIR=${ROOMS})
step(build ${CMAKE_COMMAND} --build ${WORK}/build --target velkris-engine --parallel ${JOBS})
file(REMOVE_RECURSE ${PROFILE})
step(training ${WORK}/build/tools/velkris-engine bench --threads 1)
# The master search, which the bench does not run.
step(master-training ${WORK}/build/tools/velkris-engine bench --master)
