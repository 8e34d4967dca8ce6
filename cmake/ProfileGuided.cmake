# Profile-guided optimisation of the search: the rules and the computer
# player are compiled once more with counters, that copy of velkris-engine
# plays its bench, and the real build lays out and inlines the search's code
# by the counts (a few per cent fewer cycles in a search). The instrumented copy is
# built in <build>/pgo, and trained again whenever a source changes. Off by
# default: it pays where a build is installed (make install, make deb), and
# would only slow the builds a person waits for after each edit.
#
# Sets VELKRIS_PROFILE_OPT (compile options for the search's sources) and,
# when there is a training run to wait for, VELKRIS_PROFILE_STAMP.

set(VELKRIS_PROFILE_OPT "")
set(VELKRIS_PROFILE_STAMP "")

if(VELKRIS_PROFILE_GENERATE)
  # This is the instrumented copy. The profile's file names are taken
  # relative to the build folder, so that the real build finds them.
  set(VELKRIS_PROFILE_OPT -fprofile-generate=${VELKRIS_PROFILE_GENERATE}
                          -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-update=single)
  add_link_options(-fprofile-generate)
  return()
endif()

option(VELKRIS_PGO "Optimise the search by the profile of a training run (GCC)" OFF)
if(NOT VELKRIS_PGO OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR VELKRIS_SANITIZE OR VELKRIS_TSAN OR
   VELKRIS_FUZZ OR CMAKE_CROSSCOMPILING OR CMAKE_BUILD_TYPE STREQUAL "Debug" OR NOT CMAKE_BUILD_TYPE)
  return()
endif()

set(_pgo ${CMAKE_BINARY_DIR}/pgo)
set(_profile ${_pgo}/profile)
set(VELKRIS_PROFILE_STAMP ${_pgo}/trained)
set(VELKRIS_PROFILE_OPT -fprofile-use=${_profile} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                        -fprofile-partial-training -Wno-missing-profile)

cmake_host_system_information(RESULT _jobs QUERY NUMBER_OF_LOGICAL_CORES)
file(GLOB_RECURSE _trained_from CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/tools/velkris-engine/*.cpp ${PROJECT_SOURCE_DIR}/tools/velkris-engine/*.h
     ${PROJECT_SOURCE_DIR}/src/CMakeLists.txt ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
add_custom_command(
  OUTPUT ${VELKRIS_PROFILE_STAMP}
  # A build of its own: the outer build's job slots do not reach it.
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
          ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${_pgo} -DPROFILE=${_profile}
          -DGENERATOR=${CMAKE_GENERATOR} -DJOBS=${_jobs} -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
          -DCXX=${CMAKE_CXX_COMPILER} "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" -DNATIVE=${VELKRIS_NATIVE}
          -DDEB=${VELKRIS_DEB} -DROOMS=${CMAKE_BINARY_DIR}/rooms -P ${PROJECT_SOURCE_DIR}/cmake/TrainProfile.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${VELKRIS_PROFILE_STAMP}
  DEPENDS ${_trained_from} ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/cmake/ProfileGuided.cmake
          ${PROJECT_SOURCE_DIR}/cmake/TrainProfile.cmake
  COMMENT "Training run for the profile-guided search (log: ${_pgo}/*.log)"
  VERBATIM)
add_custom_target(velkris_profile DEPENDS ${VELKRIS_PROFILE_STAMP})
