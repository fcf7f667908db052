# Qt6::GuiPrivate, for Qt's private Gui headers (the Windows window interface). Qt 6.9 moved each
# private module into a package of its own, and from Qt 6.10 the target exists only when that
# package is asked for; before 6.9 (Debian's Qt 6.4) there is no such package and the target comes
# with Gui.
find_package(Qt6 REQUIRED COMPONENTS Gui)
if(Qt6_VERSION VERSION_GREATER_EQUAL 6.9)
    find_package(Qt6 REQUIRED COMPONENTS GuiPrivate)
endif()
