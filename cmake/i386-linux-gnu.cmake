# 32-bit x86 on a 64-bit Debian: gcc's -m32 (gcc-multilib, g++-multilib) and the libraries of
# Debian's i386 packages (qt6-base-dev:i386, libgtest-dev:i386). Not a cross build: the programs
# run here, and Qt's code generators are the machine's own.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
