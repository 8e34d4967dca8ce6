# The Debian package (make deb): the install laid out as Debian lays out a
# game, and CPack's DEB generator to pack it. Included with VELKRIS_DEB, in a
# portable build of its own.

find_program(VELKRIS_GZIP gzip REQUIRED)

# The changelog's newest entry must be the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _newest LIMIT_COUNT 1)
if(NOT _newest MATCHES "^velkris \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${_newest}\": add an entry for ${PROJECT_VERSION}")
endif()

# Debian's copyright file, made from LICENSE: its copyright line as it stands,
# then the licence text with the format's indentation.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _license)
set(VELKRIS_COPYRIGHT "")
set(VELKRIS_LICENSE_TEXT "")
set(_body FALSE)
foreach(_line IN LISTS _license)
  if(NOT _body)
    if(_line MATCHES "^Copyright ")
      set(VELKRIS_COPYRIGHT "${_line}")
      set(_body TRUE)
    endif()
  elseif(_line STREQUAL "")
    string(APPEND VELKRIS_LICENSE_TEXT " .\n")
  else()
    string(APPEND VELKRIS_LICENSE_TEXT " ${_line}\n")
  endif()
endforeach()
if(NOT VELKRIS_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no \"Copyright ...\" line")
endif()
string(REGEX REPLACE "^ \\.\n" "" VELKRIS_LICENSE_TEXT "${VELKRIS_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" VELKRIS_LICENSE_TEXT "${VELKRIS_LICENSE_TEXT}")
set(_pkg ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${_pkg}/copyright @ONLY)

# Man pages and the changelog go compressed; -n keeps name and time out, so the
# same sources give the same package.
set(_gz_files "")
foreach(_src velkris.6 velkris-engine.6 packaging/changelog)
  get_filename_component(_name ${_src} NAME)
  add_custom_command(
    OUTPUT ${_pkg}/${_name}.gz
    COMMAND ${VELKRIS_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${_src} > ${_pkg}/${_name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${_src}
    VERBATIM)
  list(APPEND _gz_files ${_pkg}/${_name}.gz)
endforeach()
add_custom_target(velkris_package_files ALL DEPENDS ${_gz_files})

install(FILES ${_pkg}/velkris.6.gz ${_pkg}/velkris-engine.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_pkg}/copyright ${_pkg}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velkris.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velkris)

set(VELKRIS_DEB_MAINTAINER "The Velkris developers <velkris@example.org>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELKRIS_DEB_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess on a small board, full-screen in a terminal")
# The summary is the first line of the Description field, this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two sides play on 5 rows by 5 columns, or 6 by 5; each side is a person at
the keyboard (or with the mouse) or the computer, which looks 1 to 9 moves
ahead, or at the master level searches deeper for a fixed time a move. There
are two variants: ZORP, with the six kinds of ordinary chess, and ZORPER,
whose home rows are drawn at random from ten kinds. A match score is kept
from one run to the next.

The package also holds velkris-engine, the game's rules engine and computer
player from the command line: perft (leaf counts of a position), start (a new
game's position as a saved game), analyse (the computer's move in a saved
game, at a level or the master's), replay (a recorded game played through
the rules, and any of its positions), xboard (the master search as an engine
for XBoard and match scripts) and bench (fixed searches, their speed and
signature).")
# The run-time dependencies are read off the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Folders as Debian wants them whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
include(CPack)
