# A stand-in for Qt 6 for Windows, for windows_configure.cmake only: the targets and variables the
# build reads from Qt, with no Qt behind them. Nothing configured with it is built. It behaves as
# Qt 6.10 does where a configure can trip: a private module's target (Qt6::GuiPrivate) exists only
# once its own component is asked for, and a component it does not know is not found.
set(Qt6_VERSION 6.10.1)
set(Qt6Core_VERSION_MAJOR 6)
set(Qt6Core_VERSION_MINOR 10)
get_filename_component(qt_prefix ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)

# rr_qt_stand_in_module(<name>): the imported library Qt6::<name>.
function(rr_qt_stand_in_module module)
    if(NOT TARGET Qt6::${module})
        add_library(Qt6::${module} SHARED IMPORTED)
        set_target_properties(Qt6::${module} PROPERTIES
            IMPORTED_LOCATION ${qt_prefix}/bin/Qt6${module}.dll
            IMPORTED_IMPLIB ${qt_prefix}/lib/Qt6${module}.lib
            INTERFACE_QT_MAJOR_VERSION 6)
    endif()
endfunction()

# The public modules come with any of them, as their dependencies do in Qt.
set(public_modules Core Gui Widgets Network WebEngineCore WebEngineWidgets WebChannel)
foreach(module ${public_modules})
    rr_qt_stand_in_module(${module})
endforeach()
set(Qt6_FOUND TRUE)
foreach(component ${Qt6_FIND_COMPONENTS})
    if(component IN_LIST public_modules OR component STREQUAL GuiPrivate)
        rr_qt_stand_in_module(${component})
        set(Qt6_${component}_FOUND TRUE)
    else()
        set(Qt6_${component}_FOUND FALSE)
        if(Qt6_FIND_REQUIRED_${component})
            set(Qt6_FOUND FALSE)
            set(Qt6_NOT_FOUND_MESSAGE "the Qt stand-in has no component ${component}")
        endif()
    endif()
endforeach()
foreach(tool moc)
    if(NOT TARGET Qt6::${tool})
        add_executable(Qt6::${tool} IMPORTED)
        set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION ${qt_prefix}/bin/${tool})
    endif()
endforeach()
