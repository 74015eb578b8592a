# What `cmake --install` puts where, as Linux audio products are installed: the programs in bin/,
# the plug-in bundles where hosts look, the desktop entry, metainfo and icon under the one
# reverse-DNS id, the manual pages and the documents. Nothing installed names the build tree.

# Debian names the documents' folder after the package, in lower case.
set(CMAKE_INSTALL_DOCDIR "share/doc/lirn" CACHE PATH "Documents (README, licence)")
include(GNUInstallDirs)

# Hosts search these folders under /usr and /usr/local, not the multiarch library folder.
set(LIRN_INSTALL_VST3DIR "lib/vst3" CACHE PATH "VST3 bundles, relative to the prefix")
set(LIRN_INSTALL_LV2DIR "lib/lv2" CACHE PATH "LV2 bundles, relative to the prefix")

# From the LV2 URI's domain: names the desktop entry, the metainfo and the icon.
set(LIRN_APP_ID "com.quenmoor.lirn")
set(LIRN_DIST_DIR "${CMAKE_SOURCE_DIR}/dist")
set(LIRN_DIST_OUT "${CMAKE_BINARY_DIR}/dist")
set(LIRN_COMMANDS lirn lirn-analyze lirn-still lirn-render)
set(LIRN_ICON_SIZES 16 22 24 32 48 64 128 256 512)

find_program(LIRN_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(LIRN_GZIP gzip REQUIRED)

# The icon's PNG sizes, drawn from the one SVG.
set(dist_outputs)
foreach(size IN LISTS LIRN_ICON_SIZES)
    set(png "${LIRN_DIST_OUT}/icons/${size}x${size}/apps/${LIRN_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${LIRN_DIST_OUT}/icons/${size}x${size}/apps"
        COMMAND "${LIRN_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${LIRN_DIST_DIR}/${LIRN_APP_ID}.svg"
        DEPENDS "${LIRN_DIST_DIR}/${LIRN_APP_ID}.svg"
        VERBATIM)
    list(APPEND dist_outputs "${png}")
endforeach()

# Manual pages and the changelog carry the project's version, and are compressed as Debian
# installs them (gzip -n: no name or time inside, the same bytes every build).
# The day of the build dates its entry (at midnight: a configure later that day changes nothing).
string(TIMESTAMP LIRN_BUILD_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file("${LIRN_DIST_DIR}/changelog.in" "${LIRN_DIST_OUT}/changelog" @ONLY)
configure_file("${LIRN_DIST_DIR}/copyright.in" "${LIRN_DIST_OUT}/copyright" @ONLY)
set(compressed "${LIRN_DIST_OUT}/changelog")
foreach(command IN LISTS LIRN_COMMANDS)
    configure_file("${LIRN_DIST_DIR}/man/${command}.1.in" "${LIRN_DIST_OUT}/man/${command}.1" @ONLY)
    list(APPEND compressed "${LIRN_DIST_OUT}/man/${command}.1")
endforeach()
foreach(file IN LISTS compressed)
    add_custom_command(OUTPUT "${file}.gz"
        COMMAND "${LIRN_GZIP}" -9 -n -c "${file}" > "${file}.gz"
        DEPENDS "${file}")
    list(APPEND dist_outputs "${file}.gz")
endforeach()
add_custom_target(lirn_dist ALL DEPENDS ${dist_outputs})

# What is installed binds every symbol at load and keeps its relocations read-only, as Debian
# links its packages.
foreach(target IN ITEMS lirn-analyze lirn-still lirn-render LIRN_Standalone LIRN_VST3 LIRN_LV2)
    target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
endforeach()

install(TARGETS lirn-analyze lirn-still lirn-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The application's command in lower case, as Linux users type it; the build keeps its LIRN.
install(PROGRAMS "$<TARGET_FILE:LIRN_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME lirn)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lirn\")
    endif()")

install(TARGETS LIRN_VST3
    LIBRARY DESTINATION "${LIRN_INSTALL_VST3DIR}/LIRN.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux")
install(TARGETS LIRN_LV2 LIBRARY DESTINATION "${LIRN_INSTALL_LV2DIR}/LIRN.lv2")
install(DIRECTORY "$<TARGET_FILE_DIR:LIRN_LV2>/" DESTINATION "${LIRN_INSTALL_LV2DIR}/LIRN.lv2"
    FILES_MATCHING PATTERN "*.ttl")

install(FILES "${LIRN_DIST_DIR}/${LIRN_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${LIRN_DIST_DIR}/${LIRN_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${LIRN_DIST_DIR}/${LIRN_APP_ID}.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(DIRECTORY "${LIRN_DIST_OUT}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
foreach(command IN LISTS LIRN_COMMANDS)
    install(FILES "${LIRN_DIST_OUT}/man/${command}.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
install(FILES README.md LICENSE "${LIRN_DIST_OUT}/copyright" "${LIRN_DIST_OUT}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")
