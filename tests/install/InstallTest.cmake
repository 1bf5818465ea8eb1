cmake_policy(VERSION 3.25)
# `cmake --install --strip` into a fresh prefix (with a space in its path, as a menu entry must quote it),
# then the installed game started from an unrelated folder with no ZINTAR_CONTENT: it must find its
# content under <prefix>/share/zintar and play a few frames on a map. The programs carry no debug
# information, and the menu entry starts the installed game by its path, on PATH or not.
file(REMOVE_RECURSE ${WORK})
set(prefix "${WORK}/opt z")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --strip RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
foreach(file bin/zintar bin/zintar-server share/zintar/maps/arena1.json share/zintar/weapons/weapons.json
        share/zintar/shaders/lit.vert share/applications/zintar.desktop share/icons/hicolor/scalable/apps/zintar.svg)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
file(STRINGS ${prefix}/share/applications/zintar.desktop entry)
foreach(line "Type=Application" "Exec=\"${prefix}/bin/zintar\"" "Icon=zintar")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "zintar.desktop lacks ${line}")
  endif()
endforeach()

foreach(program zintar zintar-server)
  execute_process(COMMAND ${OBJDUMP} -h "${prefix}/bin/${program}" OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR sections MATCHES "[.]debug_info")
    message(FATAL_ERROR "the installed ${program} is not stripped (objdump status ${status})")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK}/elsewhere ${WORK}/config ${WORK}/cache)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZINTAR_CONTENT ZINTAR_CONFIG_DIR=${WORK}/config
                        ZINTAR_CACHE_DIR=${WORK}/cache "${prefix}/bin/zintar" --headless --frames 3 --map 1
                WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game did not run from another folder (${status}):\n${out}")
endif()
