# What every handheld build shares, whatever its processor.

# A handheld's firmware may carry an older C++ runtime than this compiler's:
# the program carries its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")

# The program finds the libraries bundled beside it in lib/. DT_RPATH rather
# than DT_RUNPATH, so that it also holds for what those libraries load in turn
# (SDL_ttf's FreeType and its own dependencies). The run path is that one
# entry as written: the one CMake makes for a build from the libraries'
# folders gets an empty last entry here, which searches the working folder.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/lib")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--disable-new-dtags")
