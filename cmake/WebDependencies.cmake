# The libraries of Dependencies.cmake for the WebAssembly build, under the same target names, so no
# module's CMake file knows which build it is in. The native libraries come from web/deps.sh
# (ZINTAR_WEB_DEPS is its cache); the header-only ones are the machine's Debian headers, reached through
# a folder of links so the rest of /usr/include stays out of the browser build.
if(NOT ZINTAR_WEB_DEPS)
  message(FATAL_ERROR "ZINTAR_WEB_DEPS: the cache that web/deps.sh printed")
endif()
set(web_src ${ZINTAR_WEB_DEPS}/src)
set(web_lib ${ZINTAR_WEB_DEPS}/build/lib)

function(zintar_web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${ARG_INCLUDES})
  target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  target_compile_definitions(${target} INTERFACE ${ARG_DEFINES})
  target_link_options(${target} INTERFACE ${ARG_OPTIONS})
endfunction()

set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(entry glm nlohmann fmt msgpack msgpack.hpp CLI)
  if(NOT EXISTS ${host_headers}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${host_headers}/${entry} SYMBOLIC)
  endif()
endforeach()

zintar_web_library(SDL2::SDL2 INCLUDES ${web_src}/SDL2/include LIBS ${web_lib}/libSDL2.a)
zintar_web_library(PkgConfig::BULLET INCLUDES ${web_src}/bullet3/src LIBS ${web_lib}/libBullet.a)
zintar_web_library(Freetype::Freetype INCLUDES ${web_src}/freetype/include LIBS ${web_lib}/libfreetype.a)
zintar_web_library(glm::glm INCLUDES ${host_headers})
zintar_web_library(nlohmann_json::nlohmann_json INCLUDES ${host_headers})
zintar_web_library(fmt::fmt INCLUDES ${host_headers} DEFINES FMT_HEADER_ONLY)
zintar_web_library(CLI11::CLI11 INCLUDES ${host_headers})
# WebGL comes with the browser: nothing to load GL functions from.
zintar_web_library(PkgConfig::EPOXY OPTIONS -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

# stb: the desktop's libstb holds the implementations; here they are compiled once into a library.
set(stb_impl ${CMAKE_BINARY_DIR}/stb_implementation.c)
file(WRITE ${stb_impl} "#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n"
  "#include <stb_image.h>\n#include <stb_image_write.h>\n")
add_library(zintar_web_stb STATIC ${stb_impl})
target_include_directories(zintar_web_stb SYSTEM PUBLIC /usr/include/stb)
target_compile_options(zintar_web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS zintar_web_stb)

add_library(zintar_msgpack INTERFACE)
target_include_directories(zintar_msgpack SYSTEM INTERFACE ${host_headers})
target_compile_definitions(zintar_msgpack INTERFACE MSGPACK_NO_BOOST MSGPACK_DEFAULT_API_VERSION=3)

set(recast ${web_src}/recastnavigation)
add_library(zintar_recast INTERFACE)
target_include_directories(zintar_recast SYSTEM INTERFACE ${recast}/Recast/Include ${recast}/Detour/Include
  ${recast}/DetourCrowd/Include)
target_link_libraries(zintar_recast INTERFACE ${web_lib}/libRecast.a)

add_library(zintar_glm INTERFACE)
target_link_libraries(zintar_glm INTERFACE glm::glm)
target_compile_definitions(zintar_glm INTERFACE GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)
