# The game compiled for a web browser (emcmake cmake, from make web). The
# game runs in a worker of the page (PROXY_TO_PTHREAD), so that a search never
# holds up the page, and the search's helpers are threads of the page where it
# is cross-origin isolated. The exceptions that end a game or the program are
# the JavaScript engine's (WebAssembly's own are not caught in a worker with
# this toolchain); the search's loop holds nothing that a throw must clean up,
# so they cost it nothing.
option(VELKRIS_WERROR "Treat warnings as errors" OFF)
option(VELKRIS_WEB_THREADS "The game in a worker with threads (OFF: on the page's thread, with ASYNCIFY)" ON)
if(VELKRIS_WERROR)
  add_compile_options(-Werror)
endif()
if(VELKRIS_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread -sPROXY_TO_PTHREAD=1)
else()
  add_link_options(-sASYNCIFY=1)
endif()
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(VELKRIS_SEARCH_OPT -O3)
set(VELKRIS_PROFILE_OPT "")
set(VELKRIS_PROFILE_STAMP "")

add_subdirectory(src)
add_subdirectory(web)
