cmake_policy(VERSION 3.25)
# A fresh configure with -DCMAKE_BUILD_TYPE=Release, as a packager would run it: no -Werror in any
# compile command (warnings as errors are for the project's own builds, which turn them on).
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a Release configure failed: ${errors}")
endif()
file(READ ${WORK}/compile_commands.json commands)
file(REMOVE_RECURSE ${WORK})
if(commands MATCHES "-Werror")
  message(FATAL_ERROR "a plain Release configure compiles with -Werror: any new compiler warning stops the build")
endif()
