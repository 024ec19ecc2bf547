# Cross build for 64-bit Windows with Debian's mingw-w64 (make windows).
# QUORVEL_WINDOWS_LIBS is the prefix scripts/windows/libs.sh built the
# libraries into; programs the build runs itself (the asset tool) go through
# Wine, in the Wine prefix QUORVEL_WINEPREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUORVEL_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${QUORVEL_WINEPREFIX} WINEDEBUG=-all
    WINEPATH=${QUORVEL_WINDOWS_LIBS}/bin DISPLAY= wine)
