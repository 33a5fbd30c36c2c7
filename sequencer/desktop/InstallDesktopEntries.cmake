# Run by `cmake --install`: writes the menu entry and the session's autostart entry with the path
# of the installed program, then installs them (DESTDIR and the manifest are honoured as for every
# other file). Set before: KORVALE_DESKTOP_SOURCE, KORVALE_DESKTOP_BINARY, KORVALE_BINDIR.
set(program "${CMAKE_INSTALL_PREFIX}/${KORVALE_BINDIR}/Korvale")
# The Exec key's own rules: % doubled; a path with other than plain characters quoted, with \, ", `
# and $ escaped inside the quotes, each backslash doubled again by the desktop file's string rules.
string(REPLACE "%" "%%" KORVALE_EXEC "${program}")
if(KORVALE_EXEC MATCHES "[^A-Za-z0-9/._+%-]")
    string(REPLACE "\\" "\\\\\\\\" KORVALE_EXEC "${KORVALE_EXEC}")
    foreach(special "\"" "`" "$")
        string(REPLACE "${special}" "\\\\${special}" KORVALE_EXEC "${KORVALE_EXEC}")
    endforeach()
    set(KORVALE_EXEC "\"${KORVALE_EXEC}\"")
endif()

configure_file("${KORVALE_DESKTOP_SOURCE}/korvale.desktop.in" "${KORVALE_DESKTOP_BINARY}/applications/korvale.desktop"
               @ONLY)
configure_file("${KORVALE_DESKTOP_SOURCE}/korvale-autostart.desktop.in"
               "${KORVALE_DESKTOP_BINARY}/autostart/korvale.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${KORVALE_DESKTOP_BINARY}/applications/korvale.desktop")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart" TYPE FILE
     FILES "${KORVALE_DESKTOP_BINARY}/autostart/korvale.desktop")
