# FFmpeg's libraries: the film encoder and the audio decoder link them through this one target.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIRN_FFMPEG REQUIRED IMPORTED_TARGET
    libavformat libavcodec libavutil libswscale libswresample)
add_library(lirn_ffmpeg INTERFACE)
target_link_libraries(lirn_ffmpeg INTERFACE PkgConfig::LIRN_FFMPEG)
