# The game's sources, listed once for every build: the desktop game and its
# tools (CMakeLists.txt), the handheld builds (the same, cross-compiled) and
# the browser build (web/CMakeLists.txt). A new source file is added here, in
# the list of its room.
set(QUORVEL_SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
get_filename_component(QUORVEL_SRC ${QUORVEL_SRC} ABSOLUTE)

# Sets var to the files named, each in folder (below src/, or another root
# given as an absolute path).
function(quorvel_sources var folder)
    if(NOT IS_ABSOLUTE ${folder})
        set(folder ${QUORVEL_SRC}/${folder})
    endif()
    list(TRANSFORM ARGN PREPEND ${folder}/ OUTPUT_VARIABLE files)
    set(${var} ${files} PARENT_SCOPE)
endfunction()

# The core: the base, the rooms, the spine and the key and gamepad tables
# every platform shares. Every build links exactly these.
quorvel_sources(QUORVEL_BASE_SOURCES base deflate.cpp files.cpp font_layout.cpp pictures.cpp scan.cpp screen.cpp settings.cpp text.cpp)
quorvel_sources(QUORVEL_VIEW_SOURCES view angles.cpp frame.cpp raycast.cpp)
quorvel_sources(QUORVEL_MAZE_SOURCES maze level.cpp level_link.cpp play.cpp selection.cpp)
quorvel_sources(QUORVEL_MENU_SOURCES menu menu.cpp)
quorvel_sources(QUORVEL_SHELL_SOURCES shell exit.cpp game.cpp input.cpp)
quorvel_sources(QUORVEL_SHARED_SOURCES platform/shared keymap.cpp padmap.cpp)
set(QUORVEL_CORE_SOURCES ${QUORVEL_BASE_SOURCES} ${QUORVEL_VIEW_SOURCES} ${QUORVEL_MAZE_SOURCES}
    ${QUORVEL_MENU_SOURCES} ${QUORVEL_SHELL_SOURCES} ${QUORVEL_SHARED_SOURCES})

# The game's icon, which the window takes and the build draws for the icon
# theme (tools/generators/make_icon.cpp).
quorvel_sources(QUORVEL_ICON_SOURCES platform/desktop desktop_icon.cpp)

# The desktop's (and the handheld's) program: main and the desktop layer.
quorvel_sources(QUORVEL_DESKTOP_LAYER_SOURCES platform/desktop
    desktop.cpp desktop_pad.cpp desktop_present.cpp)
set(QUORVEL_DESKTOP_SOURCES ${QUORVEL_SRC}/shell/main.cpp ${QUORVEL_SRC}/shell/options.cpp
    ${QUORVEL_DESKTOP_LAYER_SOURCES} ${QUORVEL_ICON_SOURCES})

# The desktop layer's tables, which the unit tests check directly: hot keys,
# screenshot files, the full screen choice's file.
quorvel_sources(QUORVEL_DESKTOP_TABLE_SOURCES platform/desktop
    fullscreen_memory.cpp hotkeys.cpp screenshot.cpp)

# The stand-in the tests, the fuzz targets and the benchmarks play through.
quorvel_sources(QUORVEL_SCRIPTED_SOURCES platform/scripted scripted.cpp)

# The tools' platform: no window, no input.
quorvel_sources(QUORVEL_NULL_SOURCES platform/null null.cpp)

# The browser: what stands in for SDL 1.2 and SDL_ttf beneath every page, the
# game page's layer (with its main) and the files it hands over.
quorvel_sources(QUORVEL_WEB_SOURCES platform/web/sdl web_draw.cpp web_rw.cpp web_ttf.cpp)
quorvel_sources(QUORVEL_WEB_GAME_SOURCES platform/web/page web.cpp web_link.cpp web_pad.cpp)
set(QUORVEL_WEB_SDL_HEADER ${QUORVEL_SRC}/platform/web/sdl/web_sdl.h)
set(QUORVEL_WEB_FILES_JS ${QUORVEL_SRC}/platform/web/page/web_files.js)
# Every page's scripts run before its module: the files, and the page's events.
set(QUORVEL_WEB_PRE_JS ${QUORVEL_WEB_FILES_JS} ${QUORVEL_SRC}/platform/web/page/web_page.js)

# The level tool: what its program and the level editor's page share (the
# checks, the maze maker, the frame of play), and the program's own command
# line and map.
get_filename_component(QUORVEL_LEVEL_TOOL ${QUORVEL_SRC}/../tools/quorvel-level ABSOLUTE)
quorvel_sources(QUORVEL_LEVEL_TOOL_SOURCES ${QUORVEL_LEVEL_TOOL} check.cpp generate.cpp loaded.cpp render.cpp walk.cpp)
# What the game's browser page asks of the tool: the checks of a link's level.
quorvel_sources(QUORVEL_LEVEL_CHECK_SOURCES ${QUORVEL_LEVEL_TOOL} check.cpp loaded.cpp walk.cpp)
quorvel_sources(QUORVEL_LEVEL_TOOL_CLI_SOURCES ${QUORVEL_LEVEL_TOOL} cli.cpp map.cpp)

# Where the user's settings for programs lie (XDG), beside the desktop
# layer's tables; the Windows build has its own.
quorvel_sources(QUORVEL_DESKTOP_CONFIG_SOURCES platform/desktop config_folder.cpp)

# Windows: what the POSIX calls of every file need there (posix.h, which
# each file of that build includes first), the user's folders, and the font
# calls, drawn by the browser build's FreeType text beneath the real SDL 1.2;
# then the program's main, which goes to its game folder first.
quorvel_sources(QUORVEL_WINDOWS_SOURCES platform/windows posix.cpp config_folder.cpp windows_ttf.cpp)
list(APPEND QUORVEL_WINDOWS_SOURCES ${QUORVEL_SRC}/platform/web/sdl/web_ttf.cpp)
set(QUORVEL_WINDOWS_POSIX_HEADER ${QUORVEL_SRC}/platform/windows/posix.h)
set(QUORVEL_WINDOWS_INCLUDE ${QUORVEL_SRC}/platform/windows/include)
quorvel_sources(QUORVEL_WINDOWS_MAIN_SOURCES platform/windows windows_main.cpp game_folder.cpp)
list(APPEND QUORVEL_WINDOWS_MAIN_SOURCES ${QUORVEL_SRC}/shell/options.cpp ${QUORVEL_DESKTOP_LAYER_SOURCES}
    ${QUORVEL_ICON_SOURCES})
