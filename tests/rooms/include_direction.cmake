# Each room's library sees only the rooms below it (src/CMakeLists.txt): an
# include against the direction must not compile, and one along it must.
# Run with -DCXX=compiler -DROOMS=<build>/rooms -DWORK=scratch-folder -P.
set(_cases
  # library        header          compiles
  "velkris_platform state/state.h NO"
  "velkris_rules rules/bits.h YES"
  "velkris_rules ai/search.h NO"
  "velkris_ai ai/view.h YES"
  "velkris_ai ui/geometry.h NO"
  "velkris_ai ui/board_view.h NO"
  "velkris_ai shell/game.h NO"
  "velkris_ui ai/view.h YES"
  "velkris_ui shell/game.h NO"
  "velkris_mouse ui/board_view.h NO")
file(MAKE_DIRECTORY ${WORK})
set(_failed "")
foreach(_case ${_cases})
  separate_arguments(_case)
  list(GET _case 0 _lib)
  list(GET _case 1 _header)
  list(GET _case 2 _expect)
  set(_probe ${WORK}/probe.cpp)
  file(WRITE ${_probe} "#include \"${_header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I ${ROOMS}/${_lib} ${_probe}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_expect STREQUAL "YES" AND NOT _result EQUAL 0)
    list(APPEND _failed "${_lib} could not include ${_header}: ${_out}")
  elseif(_expect STREQUAL "NO" AND (_result EQUAL 0 OR NOT _out MATCHES "${_header}"))
    list(APPEND _failed "${_lib} was not refused ${_header}: ${_out}")
  endif()
endforeach()
if(_failed)
  string(REPLACE ";" "\n" _text "${_failed}")
  message(FATAL_ERROR "${_text}")
endif()
