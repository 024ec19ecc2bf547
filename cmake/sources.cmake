# The game's sources, listed once for every build: the desktop game and its
# tools (CMakeLists.txt), the handheld builds (the same, cross-compiled) and
# the browser build (web/CMakeLists.txt). A new source file is added here, in
# the list of its room.
set(QUORVEL_SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
get_filename_component(QUORVEL_SRC ${QUORVEL_SRC} ABSOLUTE)

# The core: the base, the rooms, the spine and the key table every platform
# shares. Every build links exactly these.
set(QUORVEL_CORE_SOURCES
    ${QUORVEL_SRC}/base/deflate.cpp
    ${QUORVEL_SRC}/base/files.cpp
    ${QUORVEL_SRC}/base/pictures.cpp
    ${QUORVEL_SRC}/base/scan.cpp
    ${QUORVEL_SRC}/base/screen.cpp
    ${QUORVEL_SRC}/base/settings.cpp
    ${QUORVEL_SRC}/base/text.cpp
    ${QUORVEL_SRC}/view/angles.cpp
    ${QUORVEL_SRC}/view/frame.cpp
    ${QUORVEL_SRC}/view/raycast.cpp
    ${QUORVEL_SRC}/maze/level.cpp
    ${QUORVEL_SRC}/maze/level_link.cpp
    ${QUORVEL_SRC}/maze/play.cpp
    ${QUORVEL_SRC}/maze/selection.cpp
    ${QUORVEL_SRC}/menu/menu.cpp
    ${QUORVEL_SRC}/shell/exit.cpp
    ${QUORVEL_SRC}/shell/game.cpp
    ${QUORVEL_SRC}/shell/input.cpp
    ${QUORVEL_SRC}/platform/keymap.cpp)

# The desktop's (and the handheld's) program: main and the desktop layer.
set(QUORVEL_DESKTOP_SOURCES
    ${QUORVEL_SRC}/shell/main.cpp
    ${QUORVEL_SRC}/platform/desktop/desktop.cpp
    ${QUORVEL_SRC}/platform/desktop/desktop_pad.cpp
    ${QUORVEL_SRC}/platform/desktop/desktop_present.cpp)

# The desktop layer's tables, which the unit tests check directly: hot keys,
# pad buttons, screenshot files.
set(QUORVEL_DESKTOP_TABLE_SOURCES
    ${QUORVEL_SRC}/platform/desktop/hotkeys.cpp
    ${QUORVEL_SRC}/platform/desktop/padmap.cpp
    ${QUORVEL_SRC}/platform/desktop/screenshot.cpp)

# The stand-in the tests, the fuzz targets and the benchmarks play through.
set(QUORVEL_SCRIPTED_SOURCES ${QUORVEL_SRC}/platform/scripted/scripted.cpp)

# The tools' platform: no window, no input.
set(QUORVEL_NULL_SOURCES ${QUORVEL_SRC}/platform/null/null.cpp)

# The browser: what stands in for SDL 1.2 and SDL_ttf beneath every page, the
# game page's layer (with its main) and the files it hands over.
set(QUORVEL_WEB_SOURCES
    ${QUORVEL_SRC}/platform/web/web_draw.cpp
    ${QUORVEL_SRC}/platform/web/web_rw.cpp
    ${QUORVEL_SRC}/platform/web/web_ttf.cpp)
set(QUORVEL_WEB_GAME_SOURCES ${QUORVEL_SRC}/platform/web/web.cpp ${QUORVEL_SRC}/platform/web/web_link.cpp)
set(QUORVEL_WEB_SDL_HEADER ${QUORVEL_SRC}/platform/web/web_sdl.h)
set(QUORVEL_WEB_FILES_JS ${QUORVEL_SRC}/platform/web/web_files.js)

# The level tool: what its program and the level editor's page share (the
# checks, the maze maker, the frame of play), and the program's own command
# line and map.
set(QUORVEL_LEVEL_TOOL ${QUORVEL_SRC}/../tools/quorvel-level)
get_filename_component(QUORVEL_LEVEL_TOOL ${QUORVEL_LEVEL_TOOL} ABSOLUTE)
set(QUORVEL_LEVEL_TOOL_SOURCES
    ${QUORVEL_LEVEL_TOOL}/check.cpp
    ${QUORVEL_LEVEL_TOOL}/generate.cpp
    ${QUORVEL_LEVEL_TOOL}/loaded.cpp
    ${QUORVEL_LEVEL_TOOL}/render.cpp
    ${QUORVEL_LEVEL_TOOL}/walk.cpp)
set(QUORVEL_LEVEL_TOOL_CLI_SOURCES
    ${QUORVEL_LEVEL_TOOL}/cli.cpp
    ${QUORVEL_LEVEL_TOOL}/map.cpp)
