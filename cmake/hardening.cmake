# Debian's hardening build flags (dpkg-buildflags, with every hardening
# feature asked for): fortified C library calls, the stack protector, format
# checks, read-only relocations bound at start (relro, now), for the
# optimised builds the game is shipped from (make game, make install, make
# deb, make handheld). Fortified calls need optimisation, so a Debug build
# (the sanitizer build) goes without; so do the fuzz targets, which bring
# their own checks. The build type chooses -O and -g, so those are left out.
# Without dpkg-buildflags (not a Debian system) the build says so and goes on.
option(QUORVEL_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)

set(HARDENED_BUILD_TYPES Release RelWithDebInfo MinSizeRel)
if(QUORVEL_HARDENING AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ AND CMAKE_BUILD_TYPE IN_LIST HARDENED_BUILD_TYPES)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(DPKG_BUILDFLAGS)
        # A cross build asks for the flags of the machine it builds for.
        set(host_arch "")
        if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
            set(host_arch DEB_HOST_ARCH=arm64)
        elseif(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
            set(host_arch DEB_HOST_ARCH=armhf)
        endif()
        set(hardening_flags)
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_arch} ${DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
            endif()
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^-O|^-g")
            if(kind STREQUAL LDFLAGS)
                add_link_options(${flags})
            else()
                add_compile_options(${flags})
            endif()
            list(APPEND hardening_flags ${flags})
        endforeach()
        list(JOIN hardening_flags " " shown)
        message(STATUS "Hardening (dpkg-buildflags): ${shown}")
    else()
        message(WARNING "dpkg-buildflags not found (package dpkg-dev): building without Debian's hardening flags")
    endif()
endif()
