# zintar_web_page(<target>): links the game as a web page: zintar.html (from web/shell.html), zintar.js,
# zintar.wasm and zintar.data, which holds content/ and the UI fonts at the paths the game reads them
# from.
function(zintar_web_page target)
  set(web ${PROJECT_SOURCE_DIR}/web)
  set(fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=96MB -sEXIT_RUNTIME=0
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0
    --profiling-funcs  # function names in the browser's stack traces, for reports from players
    --js-library ${web}/library.js -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=zintar_sdl_runtime
    --shell-file ${web}/shell.html --pre-js ${web}/pre.js
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/pre.js ${web}/library.js ${content})
endfunction()
