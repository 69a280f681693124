# What both mingw-w64 toolchain files set, for the target named by MINGW_TRIPLE
# (i686-w64-mingw32 or x86_64-w64-mingw32). Programs link statically and need no
# DLL beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
# The compilers with POSIX threads: GoogleTest needs std::mutex, which the
# win32-thread variants lack. winpthreads links statically like the rest.
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Cross-built tests run under Wine through this wrapper (prefix and settings of the test run).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/run-in-wine)
