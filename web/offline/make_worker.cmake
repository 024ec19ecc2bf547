# Writes FOLDER/service-worker.js from TEMPLATE: the list of the pages' files
# in FOLDER and the build's key, the hash of their contents. Run after every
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
    string(APPEND hashes "${hash} ${name}\n")
    if(FILES)
        string(APPEND FILES ", ")
    endif()
    string(APPEND FILES "'${name}'")
endforeach()
string(SHA256 BUILD "${hashes}")
string(SUBSTRING ${BUILD} 0 16 BUILD)
configure_file(${TEMPLATE} ${FOLDER}/service-worker.js @ONLY)
