# Loads the built VST3 and LV2 bundles through JUCE's plug-in hosting, as a DAW does.
#
# lirn_juce is compiled without hosting, so this program owns a second JUCE compile with the VST3
# and LV2 hosts switched on; it must not link lirn_test_support, which would bring a clashing copy.

add_library(lirn_juce_host STATIC)
lirn_compile_juce_into(lirn_juce_host)
target_compile_definitions(lirn_juce_host
    PRIVATE JUCE_STANDALONE_APPLICATION=1
    PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
target_link_libraries(lirn_juce_host PUBLIC lirn_juce_headers)

add_executable(lirn_hosted_plugin_test
    "${CMAKE_CURRENT_LIST_DIR}/HostedPluginTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/../TestMain.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/../Signals.cpp")
target_include_directories(lirn_hosted_plugin_test PRIVATE "${CMAKE_CURRENT_LIST_DIR}/..")
target_link_libraries(lirn_hosted_plugin_test PRIVATE GTest::gtest lirn_juce_host)
# The VST3 binary sits in <bundle>/Contents/<arch>-linux; the LV2 binary in the bundle's root.
target_compile_definitions(lirn_hosted_plugin_test PRIVATE
    LIRN_VST3_BUNDLE="$<TARGET_FILE_DIR:LIRN_VST3>/../.."
    LIRN_LV2_BUNDLE="$<TARGET_FILE_DIR:LIRN_LV2>")
lirn_warnings(lirn_hosted_plugin_test)
# The test loads the bundles at run time, so they must be built first.
add_dependencies(lirn_hosted_plugin_test LIRN_VST3 LIRN_LV2)
# The cases name themselves; the raw parameter bytes would only clutter the CTest names.
gtest_discover_tests(lirn_hosted_plugin_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
