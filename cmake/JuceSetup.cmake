# JUCE from Debian's juce-modules-source, and how our code sees it.
#
# Our libraries are compiled against JUCE's headers only (lirn_juce_headers). The JUCE module
# sources are compiled into exactly one place per program: the plug-in's shared code target, or
# lirn_juce for tests, tools and benchmarks. That keeps a single copy of JUCE in every binary.

find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian removed JUCE's bundled codecs and zlib; link the system ones.
pkg_check_modules(LIRN_CODECS REQUIRED IMPORTED_TARGET zlib flac vorbis vorbisenc vorbisfile ogg)
# JUCE's JACK device type needs only JACK's headers: it loads the library when it runs, so a
# machine without JACK still starts.
pkg_check_modules(LIRN_JACK REQUIRED IMPORTED_TARGET GLOBAL jack)

set(LIRN_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_opengl juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_devices
    juce_audio_utils juce_dsp)

# The JUCE settings every translation unit must agree on.
set(LIRN_JUCE_SETTINGS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_JACK=1)

# lirn_juce hosts VST3 and LV2 plug-ins, so a test can load our bundles as a DAW does; every
# translation unit linked with it sees these switches through lirn_juce_headers. The plug-in's
# JUCE copy has no hosting. Our objects that it shares are still the same: in JUCE's headers the
# switches only declare VST3PluginFormat and LV2PluginFormat, which our code never uses.
set(LIRN_JUCE_HOSTING JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)

get_target_property(LIRN_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)

add_library(lirn_juce_headers INTERFACE)
target_include_directories(lirn_juce_headers SYSTEM INTERFACE "${LIRN_JUCE_MODULE_PATH}")
target_compile_definitions(lirn_juce_headers INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    ${LIRN_JUCE_SETTINGS}
    ${LIRN_JUCE_HOSTING})
foreach(module IN LISTS LIRN_JUCE_MODULES)
    target_compile_definitions(lirn_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_features(lirn_juce_headers INTERFACE cxx_std_17)

# Adds the JUCE module sources to a target that owns JUCE's one copy in its program.
function(lirn_compile_juce_into target)
    foreach(module IN LISTS LIRN_JUCE_MODULES)
        target_link_libraries(${target} PRIVATE juce::${module})
    endforeach()
    target_compile_definitions(${target} PRIVATE ${LIRN_JUCE_SETTINGS})
    target_include_directories(${target} PRIVATE ${LIRN_JACK_INCLUDE_DIRS})
    # libcurl carries the update check's HTTPS request.
    target_link_libraries(${target} PUBLIC PkgConfig::LIRN_CODECS juce::pkgconfig_JUCE_IMG_LINUX_DEPS
                                           juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
    # JUCE 7.0.5's curl code asks for a length libcurl 7.55 deprecated; the call still works.
    get_target_property(core_sources juce::juce_core INTERFACE_JUCE_MODULE_SOURCES)
    set_property(SOURCE ${core_sources} TARGET_DIRECTORY ${target}
        APPEND PROPERTY COMPILE_DEFINITIONS CURL_DISABLE_DEPRECATION)
    # AddressSanitizer and UBSan builds leave JUCE itself uninstrumented (Sanitizers.cmake).
    if(LIRN_SANITIZE AND NOT LIRN_SANITIZE_JUCE)
        foreach(module IN LISTS LIRN_JUCE_MODULES)
            get_target_property(sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
            set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
        endforeach()
    endif()
endfunction()

# JUCE for every program that is not the plug-in: tests, tools, benchmarks.
add_library(lirn_juce STATIC)
lirn_compile_juce_into(lirn_juce)
target_compile_definitions(lirn_juce PRIVATE JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(lirn_juce PUBLIC lirn_juce_headers)
