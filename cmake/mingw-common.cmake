# Shared part of the mingw-w64 toolchain files; TQ_TRIPLE is set by the includer.
# The -posix compilers are named explicitly: the -win32 thread model lacks
# std::thread and std::mutex, and installing it flips the plain alternatives.
set(CMAKE_C_COMPILER   /usr/bin/${TQ_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${TQ_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${TQ_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TQ_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static runtime: executables and plug-ins need no libstdc++/libgcc/winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# Tests run under Wine through a wrapper that sets the private prefix and locale.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
