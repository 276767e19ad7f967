# The 32-bit x86 Linux build with clang, for the fuzz targets (libFuzzer).
include(${CMAKE_CURRENT_LIST_DIR}/i386-linux-gnu.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
