# `cmake --install build --prefix P --strip`: the game as a Linux desktop installs it (--strip leaves out
# the debug information, four fifths of the programs' size). P/bin/zintar finds its
# content in P/share/zintar (platform/core/Paths.cpp), so the installed game runs from any folder.
include(GNUInstallDirs)
install(TARGETS zintar zintar-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zintar
        PATTERN "README.md" EXCLUDE)
# The menu entry names the installed game by its path (cmake/InstallDesktopEntry.cmake).
install(CODE "set(ENTRY_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/zintar.desktop.in\")
  set(DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zintar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
