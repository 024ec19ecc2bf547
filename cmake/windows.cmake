# The Windows build's libraries (scripts/windows/libs.sh): SDL 1.2
# (sdl12-compat, over SDL2) as DLLs, FreeType linked in. Every file is
# compiled with posix.h first, and the C and C++ runtimes' helpers are linked
# into the programs, so that a bare Windows needs nothing but the DLLs
# shipped beside them.
if(NOT QUORVEL_WINDOWS_LIBS)
    message(FATAL_ERROR "configure the Windows build with cmake/toolchain-windows.cmake (make windows)")
endif()
add_library(quorvel_windows STATIC ${QUORVEL_WINDOWS_SOURCES})
target_include_directories(quorvel_windows PUBLIC ${QUORVEL_SRC} ${QUORVEL_WINDOWS_INCLUDE}
    ${QUORVEL_WINDOWS_LIBS}/include/SDL ${QUORVEL_WINDOWS_LIBS}/include/freetype2)
target_compile_options(quorvel_windows PUBLIC -include ${QUORVEL_WINDOWS_POSIX_HEADER})
# Windows 10's API (the programs must start there).
target_compile_definitions(quorvel_windows PUBLIC _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(quorvel_windows PUBLIC ${QUORVEL_WINDOWS_LIBS}/lib/libSDL.dll.a
    ${QUORVEL_WINDOWS_LIBS}/lib/libfreetype.a)
# The browser's text drawing, its surface turned into SDL_ttf's layout by
# windows_ttf.cpp.
set_source_files_properties(${QUORVEL_SRC}/platform/web/sdl/web_ttf.cpp PROPERTIES
    COMPILE_DEFINITIONS TTF_RenderText_Blended=WebRenderTextBlended)
add_library(PkgConfig::SDL ALIAS quorvel_windows)
add_link_options(-static-libgcc -static-libstdc++ -static)
# clock_gettime, which the saves' random pick of stale temporaries reads, is
# winpthreads'; linked in statically, last, as the C++ runtime is.
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lwinpthread")

# The version and the icon of quorvel.exe.
file(STRINGS ${QUORVEL_SRC}/base/version.h VERSION_LINE REGEX "GAME_VERSION = \"[^\"]+\"")
string(REGEX REPLACE ".*GAME_VERSION = \"([^\"]+)\".*" "\\1" QUORVEL_VERSION "${VERSION_LINE}")
string(REPLACE "." "," VERSION_COMMAS ${QUORVEL_VERSION})
set(QUORVEL_WINDOWS_RESOURCE ${CMAKE_BINARY_DIR}/quorvel.rc)
set(QUORVEL_WINDOWS_ICON ${CMAKE_BINARY_DIR}/quorvel.ico)
configure_file(${QUORVEL_SRC}/platform/windows/quorvel.rc.in ${QUORVEL_WINDOWS_RESOURCE} @ONLY)

# The icon file, drawn by the window icon's own code (run under Wine).
function(quorvel_windows_icon)
    add_executable(quorvel-windows-icon ${QUORVEL_SRC}/../tools/generators/make_windows_icon.cpp
        ${QUORVEL_SRC}/../tools/generators/png_file.cpp ${QUORVEL_ICON_SOURCES})
    target_include_directories(quorvel-windows-icon PRIVATE ${QUORVEL_SRC}/../tools)
    target_link_libraries(quorvel-windows-icon PRIVATE quorvel_core)
    add_custom_command(OUTPUT ${QUORVEL_WINDOWS_ICON}
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:quorvel-windows-icon> quorvel.ico
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DEPENDS quorvel-windows-icon)
    set_source_files_properties(${QUORVEL_WINDOWS_RESOURCE} PROPERTIES OBJECT_DEPENDS ${QUORVEL_WINDOWS_ICON})
endfunction()
