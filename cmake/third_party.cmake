# The libraries the program builds with, as targets with one name on every platform:
#   rr::json     nlohmann json (header only)
#   rr::icu      ICU's character properties and UTF-8 macros
#   rr::httplib  cpp-httplib
#   GTest::gtest_main (GoogleTest defines it when built from source)
# Linux uses Debian's packages. A Windows build compiles what it needs from source folders named
# in cache variables (scripts/windows-sources fetches them; docs/windows.md tells how on Windows).

find_package(Threads REQUIRED)

if(NOT WIN32)
    find_package(nlohmann_json 3.11 REQUIRED)
    add_library(rr::json ALIAS nlohmann_json::nlohmann_json)

    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
    add_library(rr::icu ALIAS PkgConfig::ICU)
    # Only the page server needs cpp-httplib, and it is built with the Qt modules. The
    # ThreadSanitizer build compiles its single header (RR_HTTPLIB_DIR, as on Windows) into the
    # program instead of linking Debian's library: the sanitizer must see the library's own
    # locking, or every object it shares between connection threads looks like a race.
    set(RR_HTTPLIB_DIR "" CACHE PATH "Folder with cpp-httplib's single header httplib.h to build in")
    if(RR_WITH_GUI AND RR_HTTPLIB_DIR)
        add_library(rr_httplib INTERFACE)
        target_include_directories(rr_httplib SYSTEM INTERFACE ${RR_HTTPLIB_DIR})
        target_link_libraries(rr_httplib INTERFACE Threads::Threads)
        add_library(rr::httplib ALIAS rr_httplib)
    elseif(RR_WITH_GUI)
        pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
        add_library(rr::httplib ALIAS PkgConfig::HTTPLIB)
    endif()

    find_package(GTest REQUIRED)
    return()
endif()

set(RR_ICU_SOURCE_DIR "" CACHE PATH "ICU 72's source/ folder; its character-property code is built in")
set(RR_HTTPLIB_DIR "" CACHE PATH "Folder that holds cpp-httplib 0.11's single header httplib.h")
set(RR_JSON_INCLUDE_DIR "" CACHE PATH "Folder that holds nlohmann/json.hpp (3.11)")
set(RR_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest's source folder (with gtest/ and gmock/)")
foreach(folder RR_ICU_SOURCE_DIR RR_HTTPLIB_DIR RR_JSON_INCLUDE_DIR RR_GTEST_SOURCE_DIR)
    if(NOT IS_DIRECTORY "${${folder}}")
        message(FATAL_ERROR "${folder} must name a folder for a Windows build (docs/windows.md)")
    endif()
endforeach()

add_library(rr_json INTERFACE)
target_include_directories(rr_json SYSTEM INTERFACE ${RR_JSON_INCLUDE_DIR})
add_library(rr::json ALIAS rr_json)

# Exactly the ICU code the program calls: u_charType, u_charDigitValue and u_isUWhiteSpace
# read the same generated property tables (uchar_props_data.h) as the full library, so a
# Windows build trims and converts exactly as Debian's libicu does. No icu.dll is needed.
add_library(rr_icu STATIC
    ${RR_ICU_SOURCE_DIR}/common/uchar.cpp
    ${RR_ICU_SOURCE_DIR}/common/utrie2.cpp
    ${RR_ICU_SOURCE_DIR}/common/cmemory.cpp
    ${RR_ICU_SOURCE_DIR}/common/utf_impl.cpp)
target_include_directories(rr_icu SYSTEM PUBLIC ${RR_ICU_SOURCE_DIR}/common)
target_compile_definitions(rr_icu
    PUBLIC U_STATIC_IMPLEMENTATION
    PRIVATE U_COMMON_IMPLEMENTATION)
# ICU's own code is not held to this project's warning flags.
target_compile_options(rr_icu PRIVATE -w)
add_library(rr::icu ALIAS rr_icu)

add_library(rr_httplib INTERFACE)
target_include_directories(rr_httplib SYSTEM INTERFACE ${RR_HTTPLIB_DIR})
target_link_libraries(rr_httplib INTERFACE ws2_32)
add_library(rr::httplib ALIAS rr_httplib)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${RR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
