# The Debian package: `cpack -G DEB` in the build folder packs what Install.cmake installs, under
# /usr. Its library dependencies are read from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lirn)
set(CPACK_PACKAGE_VENDOR "${LIRN_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${LIRN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loudness and peak meters with audio-reactive visuals")
set(CPACK_PACKAGE_DESCRIPTION
    "LIRN shows the audio of a master bus: sample and true peak, BS.1770\n"
    "loudness, loudness range, correlation, width, spectrum and more as meters,\n"
    "and 42 visuals that react to the audio, drawn with OpenGL in up to nine\n"
    "tiles and filmed to H.264 video.\n"
    "\n"
    "This package holds the stand-alone application (lirn), the VST3 and LV2\n"
    "plug-ins, and the commands lirn-analyze (measures audio files), lirn-still\n"
    "(draws a still) and lirn-render (films an audio file). LIRN is free\n"
    "software under the GPL, version 3 or later.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quenmoor.com/plugins/lirn")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries load while they run, which dpkg-shlibdeps cannot see: JUCE opens the X11
# libraries itself, and finds its fonts through fontconfig's configuration.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fontconfig-config, fonts-dejavu-core")
# Update pages open with xdg-open; film titles fall back to these fonts for the characters DejaVu
# lacks. (Mesa's software renderer comes with libgl1, which the binaries link.)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic, fonts-symbola")
# JACK is loaded when present; system audio needs a PulseAudio server (or PipeWire's).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0, pulseaudio | pipewire-pulse")

# Only in the package: lintian's overrides, each with its reason.
configure_file("${LIRN_DIST_DIR}/debian/lirn.lintian-overrides"
               "${LIRN_DIST_OUT}/debian/share/lintian/overrides/lirn" COPYONLY)
set(CPACK_INSTALLED_DIRECTORIES "${LIRN_DIST_OUT}/debian;${CPACK_PACKAGING_INSTALL_PREFIX}")

include(CPack)
