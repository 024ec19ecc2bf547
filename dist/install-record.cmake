# What make install put, for make uninstall (uninstall.cmake): run by the
# install twice, first (RECORD_STEP "folders") to note each folder of
# INSTALL_FOLDERS (relative to the prefix), and each parent of one, that does
# not exist yet; last (RECORD_STEP "write") to write INSTALL_RECORD: the
# DESTDIR, the place installed into, those folders, and every file and link
# installed. CMake's own install_manifest.txt is not enough: make deb's
# install into its staging folder replaces it, and it names no folders. That
# staging install (below _CPack_Packages) is not recorded.
# (QUORVEL_INSTALL_RECORD in the environment names another record: the
# install test's, so that a developer's own record stays.)
# An install script runs with no policies of the project's; the ones of its
# oldest CMake are wanted here (IN_LIST below).
cmake_policy(VERSION 3.16)
if(DEFINED ENV{QUORVEL_INSTALL_RECORD})
    set(INSTALL_RECORD "$ENV{QUORVEL_INSTALL_RECORD}")
endif()
set(destdir "$ENV{DESTDIR}")
set(root "${destdir}${CMAKE_INSTALL_PREFIX}")
if(destdir MATCHES "/_CPack_Packages/")
    return()
endif()

if(RECORD_STEP STREQUAL "folders")
    set(QUORVEL_MADE_FOLDERS)
    # Folders an earlier install into the same place made are still its own.
    if(EXISTS "${INSTALL_RECORD}")
        file(STRINGS "${INSTALL_RECORD}" earlier)
        if("destdir ${destdir}" IN_LIST earlier AND "root ${root}" IN_LIST earlier)
            foreach(line ${earlier})
                if(line MATCHES "^folder (.*)$")
                    list(APPEND QUORVEL_MADE_FOLDERS "${CMAKE_MATCH_1}")
                endif()
            endforeach()
        endif()
    endif()
    foreach(folder ${INSTALL_FOLDERS})
        set(path "${root}/${folder}")
        while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
            list(APPEND QUORVEL_MADE_FOLDERS "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES QUORVEL_MADE_FOLDERS)
elseif(RECORD_STEP STREQUAL "write")
    set(lines "destdir ${destdir}" "root ${root}")
    foreach(folder ${QUORVEL_MADE_FOLDERS})
        list(APPEND lines "folder ${folder}")
    endforeach()
    foreach(file ${CMAKE_INSTALL_MANIFEST_FILES})
        list(APPEND lines "file ${destdir}${file}")
    endforeach()
    string(REPLACE ";" "\n" text "${lines}")
    file(WRITE "${INSTALL_RECORD}" "${text}\n")
endif()
