# Each folder builds a logic library from its sources outside widgets/ (QtCore only, never a
# QtWidgets header) and, where it has windows, a widgets library from widgets/. Sources are
# found by glob so that a folder's owner adds files without touching the build files.
function(kvx_logic_library target)
    cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER srcs EXCLUDE REGEX "/widgets/")
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    _kvx_library(${target} "${srcs}" "Qt6::Core;${L_LIBS}")
endfunction()

function(kvx_widgets_library target)
    cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.qrc)
    _kvx_library(${target} "${srcs}" "Qt6::Widgets;${L_LIBS}")
endfunction()

function(_kvx_library target srcs libs)
    set(cpp ${srcs})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${target} STATIC ${srcs})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${libs})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${libs})
    endif()
endfunction()
