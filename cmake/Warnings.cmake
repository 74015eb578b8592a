# Warnings for our own code only; JUCE's sources are built without them.
function(lirn_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
