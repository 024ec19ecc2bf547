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
# An install into another place than the last one's keeps the last one's
# record below it, as INSTALL_RECORD.1, .2, ...: make uninstall takes the
# newest install away, then the one before it is the record again. A record
# of the same place is replaced, its folders carried over.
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

# The records kept below the current one, oldest first.
set(stacked)
set(n 1)
while(EXISTS "${INSTALL_RECORD}.${n}")
    list(APPEND stacked "${INSTALL_RECORD}.${n}")
    math(EXPR n "${n} + 1")
endwhile()

# True in ${out} when the record ${record} is of this install's place.
function(OfThisPlace record out)
    file(STRINGS "${record}" lines)
    if("destdir ${destdir}" IN_LIST lines AND "root ${root}" IN_LIST lines)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

if(RECORD_STEP STREQUAL "folders")
    set(QUORVEL_MADE_FOLDERS)
    # Folders an earlier install into the same place made are still its own.
    foreach(record ${stacked} "${INSTALL_RECORD}")
        if(NOT EXISTS "${record}")
            continue()
        endif()
        OfThisPlace("${record}" same)
        if(same)
            file(STRINGS "${record}" earlier)
            foreach(line ${earlier})
                if(line MATCHES "^folder (.*)$")
                    list(APPEND QUORVEL_MADE_FOLDERS "${CMAKE_MATCH_1}")
                endif()
            endforeach()
        endif()
    endforeach()
    foreach(folder ${INSTALL_FOLDERS})
        set(path "${root}/${folder}")
        while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
            list(APPEND QUORVEL_MADE_FOLDERS "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES QUORVEL_MADE_FOLDERS)
elseif(RECORD_STEP STREQUAL "write")
    # The records of other places stay below this one, in their order.
    set(n 0)
    foreach(record ${stacked} "${INSTALL_RECORD}")
        if(EXISTS "${record}")
            OfThisPlace("${record}" same)
            if(same)
                file(REMOVE "${record}")
            else()
                math(EXPR n "${n} + 1")
                file(RENAME "${record}" "${INSTALL_RECORD}.kept-${n}")
            endif()
        endif()
    endforeach()
    if(n GREATER 0)
        foreach(k RANGE 1 ${n})
            file(RENAME "${INSTALL_RECORD}.kept-${k}" "${INSTALL_RECORD}.${k}")
        endforeach()
    endif()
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
