# Makes the per-user Windows installer from an installed folder (`cmake --install` output):
# writes the list of the program's files that the uninstaller removes, and the same as text for
# the next version's upgrade, then runs makensis on installer.nsi beside this file.
#   cmake -DMAKENSIS=<makensis> -DSTAGING_DIR=<installed folder> -DVERSION=<x.y.z>
#         -DOUTPUT=<setup.exe> [-DPUBLISHER=<name>] [-DABOUT_URL=<address>]
#         [-DSIGN_COMMAND=<command>] -P make_installer.cmake
# SIGN_COMMAND, when given, signs a file named after it (as `signtool sign /fd SHA256 ...` does):
# the program in the installed folder, then the uninstaller and the installer as makensis makes
# them. It may hold no backquote. Without it nothing is signed.
cmake_minimum_required(VERSION 3.25)
foreach(variable MAKENSIS STAGING_DIR VERSION OUTPUT)
    if(NOT ${variable})
        message(FATAL_ERROR "make_installer.cmake needs -D${variable}=...")
    endif()
endforeach()
if(NOT EXISTS "${STAGING_DIR}/roulette-remote.exe")
    message(FATAL_ERROR "${STAGING_DIR} holds no roulette-remote.exe: not an installed folder")
endif()

# Files first, then each folder after everything in it (a path sorts after its folder's). The
# dictionaries are the table's files: the uninstaller keeps them unless asked to remove them.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${STAGING_DIR}" "${STAGING_DIR}/*")
list(SORT entries)
list(REVERSE entries)
set(deletions "")
set(folders "")
set(listed_files "")
set(listed_folders "")
foreach(entry IN LISTS entries)
    if(entry MATCHES "^_internal/roulette/languages/")
        continue()
    endif()
    string(REPLACE "/" "\\" path "${entry}")
    if(IS_DIRECTORY "${STAGING_DIR}/${entry}")
        string(APPEND listed_folders "${path}\\\r\n")
    else()
        string(APPEND listed_files "${path}\r\n")
    endif()
    string(REPLACE "$" "$$" path "${path}")
    if(IS_DIRECTORY "${STAGING_DIR}/${entry}")
        string(APPEND folders "RMDir \"$INSTDIR\\${path}\"\n")
    else()
        string(APPEND deletions "Delete \"$INSTDIR\\${path}\"\n")
    endif()
endforeach()
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
get_filename_component(output_name "${OUTPUT}" NAME_WE)
set(file_list "${output_dir}/${output_name}-files.nsh")
file(WRITE "${file_list}" "${deletions}${folders}")
set(installed_files "${output_dir}/${output_name}-installed-files.txt")
file(WRITE "${installed_files}" "${listed_files}${listed_folders}")

if(NOT PUBLISHER)
    set(PUBLISHER "Roulette Remote")
endif()
set(options)
if(ABOUT_URL)
    list(APPEND options "-DABOUT_URL=${ABOUT_URL}")
endif()
if(SIGN_COMMAND)
    separate_arguments(sign NATIVE_COMMAND "${SIGN_COMMAND}")
    execute_process(COMMAND ${sign} "${STAGING_DIR}/roulette-remote.exe" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND options "-DSIGN_COMMAND=${SIGN_COMMAND}")
endif()

execute_process(
    COMMAND "${MAKENSIS}" -V2 -WX "-DVERSION=${VERSION}" "-DSTAGING=${STAGING_DIR}"
            "-DOUTFILE=${OUTPUT}" "-DFILE_LIST=${file_list}" "-DINSTALLED_FILES=${installed_files}"
            "-DPUBLISHER=${PUBLISHER}" ${options} "${CMAKE_CURRENT_LIST_DIR}/installer.nsi"
    COMMAND_ERROR_IS_FATAL ANY)
