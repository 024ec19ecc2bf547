# Writes FOLDER/service-worker.js from TEMPLATE: the list of the pages' files
# in FOLDER, each with its size and SHA-256 (the worker checks every response
# against them), and the build's key, the hash of their contents. The level
# editor's files (editor*) are its own group, kept once the editor is opened;
# the icons are never kept (the browser fetches them itself, favicon and app
# icon alike, and a second download is what the copy must not cost). Run after every
# page is built (cmake -DFOLDER=... -DTEMPLATE=... -P make_worker.cmake); the
# worker is rewritten only when it changes, as a browser compares it byte by
# byte to decide whether a new build is out.
file(GLOB files RELATIVE ${FOLDER} LIST_DIRECTORIES false
    ${FOLDER}/*.html ${FOLDER}/*.js ${FOLDER}/*.wasm ${FOLDER}/*.data ${FOLDER}/*.css
    ${FOLDER}/*.png ${FOLDER}/*.svg ${FOLDER}/*.webmanifest)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(hashes "")
set(FILES "")
foreach(name ${files})
    file(SHA256 ${FOLDER}/${name} hash)
    file(SIZE ${FOLDER}/${name} size)
    string(APPEND hashes "${hash} ${name}\n")
    set(group game)
    if(name MATCHES "^editor")
        set(group editor)
    elseif(name MATCHES "\\.(png|svg)$")
        set(group icons)  # the browser fetches and keeps icons itself
    endif()
    string(APPEND FILES "\n  { name: '${name}', size: ${size}, hash: '${hash}', group: '${group}' },")
endforeach()
string(SHA256 BUILD "${hashes}")
string(SUBSTRING ${BUILD} 0 16 BUILD)
configure_file(${TEMPLATE} ${FOLDER}/service-worker.js @ONLY)
