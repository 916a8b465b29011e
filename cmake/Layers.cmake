# shooter_layer(NAME DEPENDS libs...): an object library of NAME/**/*.cpp
# (tests excluded), and a list NAME_TEST_SOURCES of its *_test.cpp files.
function(shooter_layer name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
    set(tests ${sources})
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
    list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY SHOOTER_TEST_SOURCES ${tests})
    set_property(GLOBAL APPEND PROPERTY SHOOTER_LAYERS ${name})
endfunction()
