# One test executable per subsystem, each test registered with CTest by name.
find_package(GTest REQUIRED)
include(GoogleTest)

# lirn_add_test(<name> SOURCES <files...> LIBRARIES <targets...>)
function(lirn_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Our libraries first: they resolve their JUCE symbols against lirn_juce, which comes after.
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} lirn_test_support)
    lirn_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
