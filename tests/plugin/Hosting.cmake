# Loads the built VST3 and LV2 bundles through JUCE's plug-in hosting (lirn_juce has it), as a DAW
# does, and drives the processor with its window opened and closed as a host would. The cases
# name themselves; the raw parameter bytes would only clutter the CTest names.
lirn_add_test(lirn_hosted_plugin_test THREADED NO_PRETTY_VALUES
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/HostedPluginTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/HostedWindowTest.cpp"
    LIBRARIES
        lirn_render_headless lirn_editor lirn_plugin lirn_film lirn_sysaudio lirn_visuals
        lirn_meters lirn_render lirn_analysis)
# The VST3 binary sits in <bundle>/Contents/<arch>-linux; the LV2 binary in the bundle's root.
target_compile_definitions(lirn_hosted_plugin_test PRIVATE
    LIRN_VST3_BUNDLE="$<TARGET_FILE_DIR:LIRN_VST3>/../.."
    LIRN_LV2_BUNDLE="$<TARGET_FILE_DIR:LIRN_LV2>"
    LIRN_VERSION="${PROJECT_VERSION}")
# The test loads the bundles at run time, so they must be built first.
add_dependencies(lirn_hosted_plugin_test LIRN_VST3 LIRN_LV2)
