# The web build (the `web` preset: Emscripten's toolchain). Included right after project();
# does nothing on other platforms.
#
# The libraries come from build/web-deps/prefix (scripts/web-deps builds them from Debian's
# source packages). Their pkg-config files stand in for the desktop's, so the same
# pkg_check_modules lines find the web builds; libcurl has an empty stand-in there, since
# uploads in the browser go through fetch.
if(NOT EMSCRIPTEN)
  function(beadline_web_finish)
  endfunction()
  return()
endif()

set(BEADLINE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Prefix of the libraries built for the web (scripts/web-deps)")
set(BEADLINE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH
    "Where the page, the .js, the .wasm and the packed data go")
if(NOT EXISTS "${BEADLINE_WEB_DEPS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "the web libraries are missing in ${BEADLINE_WEB_DEPS}: run scripts/web-deps")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${BEADLINE_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${BEADLINE_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${BEADLINE_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(nlohmann_json_DIR "${BEADLINE_WEB_DEPS}/share/cmake/nlohmann_json" CACHE PATH "" FORCE)

# The game's data loading reports faults by exception; Emscripten turns exceptions off by
# default. WebAssembly's own exceptions (every current browser has them) rather than
# Emscripten's JavaScript ones: those route each call that may throw through a JavaScript
# wrapper, which slowed the start-up and made the .wasm larger.
string(APPEND CMAKE_CXX_FLAGS " -fwasm-exceptions")
# C++20 coroutines from Emscripten's libc++ 13 (see web-include/coroutine).
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
string(APPEND CMAKE_CXX_FLAGS " -Wno-deprecated-experimental-coroutine")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fwasm-exceptions")
# The game's own code is optimised across files at link time: a 300-ball chain's frame costs
# about an eighth less in the page (the start-up is unchanged). The libraries from Debian's
# sources stay as they are built.
string(APPEND CMAKE_CXX_FLAGS " -flto")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -flto")

# Called at the end of the top CMakeLists, once every target exists.
function(beadline_web_finish)
  # The web backend (BEADLINE_SERVICES_BACKEND=web) compiles the desktop's folder beside its
  # own; the desktop's threads, libcurl and factory give way to the files in services/web.
  set(desktop_only
      ${CMAKE_SOURCE_DIR}/src/services/desktop/BackgroundJobs.cpp
      ${CMAKE_SOURCE_DIR}/src/services/desktop/GiphyClient.cpp
      ${CMAKE_SOURCE_DIR}/src/services/desktop/DesktopPlatform.cpp)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${t})
  endwhile()
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "LIBRARY$|EXECUTABLE" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(src ${t} SOURCES)
    set(kept)
    foreach(f ${src})
      get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
      if(NOT abs IN_LIST desktop_only)
        list(APPEND kept ${f})
      endif()
    endforeach()
    set_property(TARGET ${t} PROPERTY SOURCES ${kept})
  endforeach()

  # The page: beadline.js, .wasm and .data next to our own index.html (no generated
  # page: Emscripten's html step needs a minifier Debian does not ship).
  set_target_properties(beadline PROPERTIES SUFFIX ".js"
      RUNTIME_OUTPUT_DIRECTORY "${BEADLINE_WEB_OUT}")
  target_link_options(beadline PRIVATE
      -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
      -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
      # SDL's 2D renderer uses WebGL 1's core only: enabling every extension the browser
      # offers when the context is made only delays the first frame.
      -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
      # JavaScript helpers SDL's audio calls (a file: their names start with '$', which
      # a shell would expand).
      "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web-library-funcs.json"
      "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall']"
      "-sEXPORTED_FUNCTIONS=['_main','_beadline_back','_beadline_pref_int','_beadline_prefs_persistent','_beadline_share_done','_beadline_upload_done','_beadline_alert_closed','_beadline_services_request']"
      --preload-file "${BEADLINE_ASSET_DIR}@/assets")
  set_property(TARGET beadline APPEND PROPERTY LINK_DEPENDS "${BEADLINE_ASSET_DIR}/.stamp")

  # The GIF export's worker: the desktop's encoder on its own, run off the page's thread.
  add_executable(beadline_gif_worker ${CMAKE_SOURCE_DIR}/src/services/web/GifWorker.cpp
      ${CMAKE_SOURCE_DIR}/src/services/ClipMessage.cpp
      ${CMAKE_SOURCE_DIR}/src/services/desktop/GifEncoder.cpp)
  target_link_libraries(beadline_gif_worker PRIVATE beadline_flags ${GIF_LIBRARY})
  target_include_directories(beadline_gif_worker SYSTEM PRIVATE ${GIF_INCLUDE_DIR})
  set_target_properties(beadline_gif_worker PROPERTIES OUTPUT_NAME gif-worker SUFFIX ".js"
      RUNTIME_OUTPUT_DIRECTORY "${BEADLINE_WEB_OUT}")
  target_link_options(beadline_gif_worker PRIVATE -sBUILD_AS_WORKER=1 -sALLOW_MEMORY_GROWTH=1
      -sENVIRONMENT=worker "-sEXPORTED_FUNCTIONS=['_beadline_encode_gif']")
  add_dependencies(beadline beadline_gif_worker)

  file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html
      ${CMAKE_SOURCE_DIR}/web/*.webmanifest ${CMAKE_SOURCE_DIR}/web/*.png
      ${CMAKE_SOURCE_DIR}/web/page.js)
  set(page_out)
  foreach(f ${page_files})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT "${BEADLINE_WEB_OUT}/${name}"
        COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${BEADLINE_WEB_OUT}/${name}"
        DEPENDS "${f}")
    list(APPEND page_out "${BEADLINE_WEB_OUT}/${name}")
  endforeach()
  add_custom_target(beadline_page ALL DEPENDS ${page_out})
endfunction()
