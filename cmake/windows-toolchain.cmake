# The Windows edition: mingw-w64 (posix threads) with every runtime library of
# the compiler linked in, so the executables need only the system's DLLs.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
