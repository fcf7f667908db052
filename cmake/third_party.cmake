# The libraries the program builds with, as targets with one name on every platform:
#   rr::json     nlohmann json (header only)
#   rr::icu      ICU's character properties and UTF-8 macros
#   rr::httplib  cpp-httplib
#   GTest::gtest_main (GoogleTest defines it when built from source)
# Linux uses Debian's packages. A Windows build compiles what it needs from source folders named
# in cache variables (the cross build here gets Debian's sources from scripts/windows-sources); a
# variable left empty downloads the release this project is tested with, pinned by its SHA256.

find_package(Threads REQUIRED)

# cpp-httplib's listen backlog, 5 unless set, for every source that compiles the library's
# header: in a burst of connections the system queues this many before the page server accepts
# them. Where the library is compiled in (Windows), it listens so at once; Winsock keeps the first
# length a socket listens with.
set(RR_HTTPLIB_DEFINITIONS CPPHTTPLIB_LISTEN_BACKLOG=512)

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
        target_compile_definitions(rr_httplib INTERFACE ${RR_HTTPLIB_DEFINITIONS})
        add_library(rr::httplib ALIAS rr_httplib)
    elseif(RR_WITH_GUI)
        pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
        set_property(TARGET PkgConfig::HTTPLIB APPEND PROPERTY
                     INTERFACE_COMPILE_DEFINITIONS ${RR_HTTPLIB_DEFINITIONS})
        add_library(rr::httplib ALIAS PkgConfig::HTTPLIB)
    endif()

    find_package(GTest REQUIRED)
    return()
endif()

set(RR_ICU_SOURCE_DIR "" CACHE PATH "ICU 72's source/ folder; empty: ICU 72.1 is downloaded")
set(RR_HTTPLIB_DIR "" CACHE PATH "Folder with cpp-httplib 0.11's httplib.h; empty: 0.11.4's is downloaded")
set(RR_JSON_INCLUDE_DIR "" CACHE PATH "Folder with nlohmann/json.hpp (3.11); empty: 3.11.2 is downloaded")
set(RR_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest's source folder; empty: 1.12.1 is downloaded")

# rr_fetch_source(<variable> <url> <sha256> <folder>): when the cache variable is empty, downloads
# the archive (or the single file) into the build tree once, refuses it unless its SHA256 is the
# one given, and sets the variable, for this configure, to <folder> inside it. Each SHA256 is that
# of the very file Debian's source package of the same version holds (docs/windows.md).
include(FetchContent)
function(rr_fetch_source variable url sha256 folder)
    if(${variable})
        return()
    endif()
    string(TOLOWER ${variable} name)
    set(single_file)
    if(url MATCHES "\\.h$")
        set(single_file DOWNLOAD_NO_EXTRACT TRUE)
    endif()
    # No CMake project is added from the download: the build takes what it needs itself.
    FetchContent_Declare(${name} URL ${url} URL_HASH SHA256=${sha256} ${single_file}
                         SOURCE_SUBDIR no-cmake-project)
    FetchContent_MakeAvailable(${name})
    set(${variable} ${${name}_SOURCE_DIR}/${folder} PARENT_SCOPE)
endfunction()
rr_fetch_source(RR_ICU_SOURCE_DIR
    https://github.com/unicode-org/icu/releases/download/release-72-1/icu4c-72_1-src.tgz
    a2d2d38217092a7ed56635e34467f92f976b370e20182ad325edea6681a71d68 source)
rr_fetch_source(RR_HTTPLIB_DIR
    https://raw.githubusercontent.com/yhirose/cpp-httplib/v0.11.4/httplib.h
    c324a892f254f3ff2cef7d927757c3afd2150e59792e008689f071b7a078d954 .)
rr_fetch_source(RR_JSON_INCLUDE_DIR
    https://github.com/nlohmann/json/archive/refs/tags/v3.11.2.tar.gz
    d69f9deb6a75e2580465c6c4c5111b89c4dc2fa94e3a85fcd2ffcd9a143d9273 single_include)
rr_fetch_source(RR_GTEST_SOURCE_DIR
    https://github.com/google/googletest/archive/refs/tags/release-1.12.1.tar.gz
    81964fe578e9bd7c94dfdb09c8e4d6e6759e19967e397dbea48d1c10e45d0df2 .)
foreach(folder RR_ICU_SOURCE_DIR RR_HTTPLIB_DIR RR_JSON_INCLUDE_DIR RR_GTEST_SOURCE_DIR)
    if(NOT IS_DIRECTORY "${${folder}}")
        message(FATAL_ERROR "${folder} names no folder: ${${folder}} (docs/windows.md)")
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
target_compile_definitions(rr_httplib INTERFACE ${RR_HTTPLIB_DEFINITIONS})
add_library(rr::httplib ALIAS rr_httplib)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${RR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
