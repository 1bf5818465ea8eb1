# `cmake --install build --prefix P`: the game as a Linux desktop installs it. P/bin/zintar finds its
# content in P/share/zintar (platform/core/Paths.cpp), so the installed game runs from any folder.
include(GNUInstallDirs)
install(TARGETS zintar zintar-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zintar
        PATTERN "README.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zintar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zintar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
