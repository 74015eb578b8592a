# LIRN_SANITIZE=<list> (address,undefined or thread) builds every target, the plug-in included,
# with -fsanitize=<list>: a build tree of its own for the sanitizer runs of the tests. Configure it
# as RelWithDebInfo: for Release, JUCE's recommended flags put -O3 back on the plug-in.
set(LIRN_SANITIZE "" CACHE STRING "Build every target with -fsanitize=<this list>")

if(LIRN_SANITIZE)
    # -O1 -g1: stacks with file and line, and far quicker to compile than -O3 or full -g.
    add_compile_options(-fsanitize=${LIRN_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
    if(LIRN_SANITIZE MATCHES "undefined")
        # Undefined behaviour fails the test instead of printing a line and going on.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    add_link_options(-fsanitize=${LIRN_SANITIZE})
endif()

# Whether JUCE's module sources are instrumented too (lirn_compile_juce_into). ThreadSanitizer
# must see every thread and atomic, JUCE's included. AddressSanitizer and UBSan need not: JUCE's
# allocations go through the intercepted malloc anyway, and libstdc++ containers carry no
# overflow annotations to disagree about; instrumenting JUCE for them would cost minutes of
# compile time per copy (juce_gui_basics alone takes four).
set(LIRN_SANITIZE_JUCE OFF)
if(LIRN_SANITIZE MATCHES "thread")
    set(LIRN_SANITIZE_JUCE ON)
endif()
