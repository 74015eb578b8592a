# One test executable per subsystem, each test registered with CTest by name.
find_package(GTest REQUIRED)
include(GoogleTest)

# Every test program, and those that run threads of their own (the ThreadSanitizer tree builds
# and runs only these).
add_custom_target(lirn_tests)
add_custom_target(lirn_threaded_tests)

# lirn_add_test(<name> [THREADED] [NO_PRETTY_VALUES] SOURCES <files...> LIBRARIES <targets...>)
#   THREADED          its tests get the CTest label "threaded"
#   NO_PRETTY_VALUES  parameterised cases are named by index, not by their parameter's bytes
function(lirn_add_test name)
    cmake_parse_arguments(ARG "THREADED;NO_PRETTY_VALUES" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Our libraries first: they resolve their JUCE symbols against lirn_juce, which comes after.
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} lirn_test_support)
    lirn_warnings(${name})
    add_dependencies(lirn_tests ${name})
    set(discovery)
    if(ARG_THREADED)
        add_dependencies(lirn_threaded_tests ${name})
        list(APPEND discovery PROPERTIES LABELS threaded)
    endif()
    if(ARG_NO_PRETTY_VALUES)
        list(APPEND discovery NO_PRETTY_VALUES)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${discovery})
endfunction()
