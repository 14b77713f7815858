# Run by `cmake --install` after the program folder is in place: the desktop entry names the installed
# program by its full path, and bin/ gets launchers (relative links, so they survive a DESTDIR stage).
# Set by the install rules: ORVANTO_SOURCE_DIR, ORVANTO_INSTALL_PROGRAM_DIR (below the prefix).
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  message(FATAL_ERROR "The install prefix must be a full path: ${CMAKE_INSTALL_PREFIX}")
endif()
set(folder "${CMAKE_INSTALL_PREFIX}/${ORVANTO_INSTALL_PROGRAM_DIR}")
# The entry's Exec quotes the path; a path that would need escapes inside the quotes (or breaks the
# line) is refused rather than written half right.
if(folder MATCHES "[\"`$\\%\n\r\t]")
  message(FATAL_ERROR "The program folder ${folder} holds a character a desktop entry cannot name "
    "(\" ` $ \\ % or a control character): choose another prefix")
endif()
set(stage "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

set(ORVANTO_DESKTOP_EXEC "\"${folder}/orvanto\"")
set(entry "${stage}/share/applications/orvanto.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${ORVANTO_SOURCE_DIR}/install/orvanto.desktop.in" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

file(MAKE_DIRECTORY "${stage}/bin")
foreach(name orvanto orvanto-call)
  file(RELATIVE_PATH target "${CMAKE_INSTALL_PREFIX}/bin" "${folder}/${name}")
  message(STATUS "Installing: ${stage}/bin/${name} -> ${target}")
  file(CREATE_LINK "${target}" "${stage}/bin/${name}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${stage}/bin/${name}")
endforeach()
