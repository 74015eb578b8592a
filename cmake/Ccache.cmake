# Use ccache when it is installed; juce_core's __DATE__ needs time_macros sloppiness to hit.
find_program(LIRN_CCACHE ccache)
if(LIRN_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;${LIRN_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;${LIRN_CCACHE}")
endif()
