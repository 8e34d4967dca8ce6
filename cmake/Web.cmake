# The game compiled for a web browser (emcmake cmake, from make web). The
# game runs in a worker of the page (PROXY_TO_PTHREAD), so that a search never
# holds up the page, and the search's helpers are threads of the page. (On the
# page's own thread with ASYNCIFY, the search took a fifth longer, had no
# helpers, and a closing tab could not wait for the game to save.) The
# exceptions that end a game or the program are the JavaScript engine's:
# WebAssembly's own are not caught under threads with this toolchain. They
# cost the search about a twentieth (the calls of the node loop, which holds a
# split point's scope, go through JavaScript).
option(VELKRIS_WERROR "Treat warnings as errors" OFF)
if(VELKRIS_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions -sPROXY_TO_PTHREAD=1)
# Inlining across files: the search took a twelfth less time in the page.
add_compile_options(-flto)
add_link_options(-flto)
set(VELKRIS_SEARCH_OPT -O3)
set(VELKRIS_PROFILE_OPT "")
set(VELKRIS_PROFILE_STAMP "")

add_subdirectory(src)
add_subdirectory(web)
