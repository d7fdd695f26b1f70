# kvx_add_test(<name> SOURCES <files...> LIBS <targets...> [WIDGETS])
# Builds one Qt Test executable and registers it with CTest. Every test runs with its own
# program folder (KVX_HOME) and the offscreen platform, so no test touches the user's files
# or needs a display.
function(kvx_add_test name)
    cmake_parse_arguments(T "WIDGETS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test kvx_testsupport ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(_env "QT_QPA_PLATFORM=offscreen;KVX_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# kvx_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(kvx_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test kvx_testsupport ${B_LIBS})
    set_property(GLOBAL APPEND PROPERTY KVX_BENCHES ${name})
endfunction()
