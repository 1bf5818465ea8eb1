# Every third-party library the platform layer uses. Game code never links these directly.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(WEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(Freetype REQUIRED)
if(ZINTAR_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(ZINTAR_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
find_package(CLI11 CONFIG REQUIRED)  # the executables' command lines

# msgpack-cxx is used header-only without Boost.
find_path(MSGPACK_INCLUDE_DIR msgpack.hpp REQUIRED)
add_library(zintar_msgpack INTERFACE)
target_include_directories(zintar_msgpack SYSTEM INTERFACE ${MSGPACK_INCLUDE_DIR})
target_compile_definitions(zintar_msgpack INTERFACE MSGPACK_NO_BOOST MSGPACK_DEFAULT_API_VERSION=3)

# Recast/Detour ship neither pkg-config nor CMake files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
add_library(zintar_recast INTERFACE)
target_include_directories(zintar_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  target_link_libraries(zintar_recast INTERFACE ${RECAST_${lib}_LIBRARY})
endforeach()

# GLM: left-handed, Y up, Z forward, X right; depth -1..1 for GL.
add_library(zintar_glm INTERFACE)
target_link_libraries(zintar_glm INTERFACE glm::glm)
target_compile_definitions(zintar_glm INTERFACE GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)
