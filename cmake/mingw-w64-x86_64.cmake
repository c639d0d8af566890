# Cross-builds parvolite.exe for 64-bit Windows on Debian with MinGW-w64
# (package g++-mingw-w64-x86-64-posix: the POSIX thread model, so std::thread
# and std::mutex are there). Test programs run under Wine:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-win -j 8 && ctest --test-dir build-win
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# 64-bit file offsets in whatever C runtime call is left (the platform layer
# itself uses the Windows API's 64-bit calls).
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
# One .exe that needs only the system's own DLLs: the C++ runtime and
# winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest (and test discovery) run the .exe files under Wine; the program
# itself builds without it.
find_program(PARVOLITE_WINE NAMES wine wine64)
if(PARVOLITE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PARVOLITE_WINE})
endif()
