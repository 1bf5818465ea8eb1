# Shared flags and helpers for the project's own targets.
add_library(zintar_flags INTERFACE)
target_compile_options(zintar_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
  -Wno-missing-field-initializers)  # designated initialisers may leave fields at their defaults
if(ZINTAR_WERROR)
  target_compile_options(zintar_flags INTERFACE -Werror)
endif()
if(ZINTAR_SANITIZE)
  target_compile_options(zintar_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zintar_flags INTERFACE -fsanitize=address,undefined)
endif()

# zintar_module(<name> [DEPENDS targets...]): a static library from every .cpp in the calling folder
# (recursively, leaving out subfolders that are libraries of their own, with their own CMakeLists.txt).
# Include paths are rooted at src/, so headers are included as "platform/core/Engine.h".
function(zintar_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sublist ${sublists})
    get_filename_component(subdir ${sublist} DIRECTORY)
    string(LENGTH "${subdir}/" prefix_length)
    foreach(source ${sources})
      string(SUBSTRING "${source}" 0 ${prefix_length} prefix)
      if(prefix STREQUAL "${subdir}/")
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  if(NOT sources)  # a folder of headers only, for now
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE zintar_flags)
endfunction()

# zintar_server_module(<name> [DEPENDS targets...]): a library of the room service (server/<folder>),
# made as zintar_module does; its headers are included from the project's root, as "server/core/RoomCore.h".
function(zintar_server_module name)
  zintar_module(${name} ${ARGN})
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# zintar_tests(<name> [SHUFFLED_SHARDS n] [DEPENDS targets...]): one GoogleTest executable from every .cpp in the calling
# folder (recursively), registered with CTest. Tests run from the source root so content/ is found.
function(zintar_tests name)
  cmake_parse_arguments(ARG "" "SHUFFLED_SHARDS" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  set_property(GLOBAL APPEND PROPERTY ZINTAR_TEST_PROGRAMS ${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                                             ${PROJECT_SOURCE_DIR}/bench)
  # The main is the project's own (tests/support/TestMain.cpp): it fails skips the machine does not expect.
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} zintar_flags zintar_test_main GTest::gtest GTest::gmock)
  include(GoogleTest)
  # A test counts as skipped only on the marker TestMain prints for an expected skip.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZINTAR_CONTENT=${PROJECT_SOURCE_DIR}/content"
               SKIP_REGULAR_EXPRESSION "\\[expected skip\\]")
  # Each test above runs in a process of its own, which hides state one test leaves for the next: the
  # whole program also runs once in one process, its tests in an order shuffled by a fixed seed that
  # GoogleTest prints (`--gtest_shuffle --gtest_random_seed=N` repeats an order; ZINTAR_SHUFFLE_SEED
  # picks another). Started first, being the longest; its timeout is the whole program's. A program of
  # many long tests runs in SHUFFLED_SHARDS processes instead (`NAME.Shuffled/K`, GoogleTest's own
  # sharding), each a fixed share of its tests in shuffled order, so that it is not the one test that
  # every run of the suite waits for.
  if(ZINTAR_SHUFFLED_RUNS)
    if(NOT ARG_SHUFFLED_SHARDS OR ARG_SHUFFLED_SHARDS LESS 2)
      add_test(NAME ${name}.Shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=${ZINTAR_SHUFFLE_SEED}
               WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
      set_tests_properties(${name}.Shuffled PROPERTIES
        ENVIRONMENT "ZINTAR_CONTENT=${PROJECT_SOURCE_DIR}/content" COST 1000 TIMEOUT 1800)
    else()
      math(EXPR last "${ARG_SHUFFLED_SHARDS} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME ${name}.Shuffled/${shard} COMMAND ${name} --gtest_shuffle
                 --gtest_random_seed=${ZINTAR_SHUFFLE_SEED} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_tests_properties(${name}.Shuffled/${shard} PROPERTIES
          ENVIRONMENT "ZINTAR_CONTENT=${PROJECT_SOURCE_DIR}/content;GTEST_TOTAL_SHARDS=${ARG_SHUFFLED_SHARDS};GTEST_SHARD_INDEX=${shard}"
          COST 1000 TIMEOUT 1800)
      endforeach()
    endif()
  endif()
endfunction()

# zintar_bench(<name> <source> [DEPENDS targets...]): a Google Benchmark program.
function(zintar_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                                             ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} zintar_flags benchmark::benchmark)
endfunction()

# zintar_uses_game(<target>): the test target starts real headless game clients (tests/support/ClientProcess.h).
function(zintar_uses_game target)
  add_dependencies(${target} zintar)
  target_compile_definitions(${target} PRIVATE ZINTAR_GAME_PATH="$<TARGET_FILE:zintar>")
endfunction()

# zintar_uses_server(<target>): the test target starts real room servers (tests/support/ServerProcess.h).
function(zintar_uses_server target)
  add_dependencies(${target} zintar-server)
  target_compile_definitions(${target} PRIVATE ZINTAR_SERVER_PATH="$<TARGET_FILE:zintar-server>")
endfunction()

# zintar_uses_linksim(<target>): the target puts a simulated bad network between members and a server
# (tests/support/LinkSimProcess.h).
function(zintar_uses_linksim target)
  add_dependencies(${target} zintar-linksim)
  target_compile_definitions(${target} PRIVATE ZINTAR_LINKSIM_PATH="$<TARGET_FILE:zintar-linksim>")
endfunction()
