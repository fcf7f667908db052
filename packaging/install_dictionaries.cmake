# Run by `cmake --install` (packaging/CMakeLists.txt): installs each shipped dictionary only where
# the installed folder has none, so that an install over an installed folder keeps the dictionaries
# the translators edited. RR_DICTIONARY_SOURCE_DIR is the folder of the shipped dictionaries.
set(destination "${CMAKE_INSTALL_PREFIX}/_internal/roulette/languages")
file(GLOB dictionaries "${RR_DICTIONARY_SOURCE_DIR}/*.json")
foreach(dictionary IN LISTS dictionaries)
    get_filename_component(name "${dictionary}" NAME)
    if(EXISTS "$ENV{DESTDIR}${destination}/${name}")
        message(STATUS "Keeping: $ENV{DESTDIR}${destination}/${name}")
    else()
        file(INSTALL "${dictionary}" DESTINATION "${destination}")
    endif()
endforeach()
