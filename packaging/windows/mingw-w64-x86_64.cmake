# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The -posix compilers: Qt needs std::mutex and std::thread, which the -win32 ones lack.
# Used both for the Qt libraries (tools/windows-qt) and for Vesk itself (the windows preset).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries, headers and CMake packages come only from the MinGW tree and, for Vesk, from the
# cross-built Qt in VESK_QT_PREFIX (never the host's /usr/lib); programs that run during the
# build (moc, rcc, uic) come from the host.
set(VESK_QT_PREFIX "$ENV{VESK_QT_PREFIX}" CACHE PATH "The Qt built for Windows by tools/windows-qt")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${VESK_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
