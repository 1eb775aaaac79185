# Where `cmake --install` puts things, settled before any install rule. Where the compiler names a
# multiarch triplet (Debian and its derivatives), the libraries, the pkg-config file and the CMake
# package go under lib/<triplet>, as the Debian packages need them; pkg-config and find_package
# find them there under any prefix. An install rule that names no component belongs to the
# program's package.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT WIN32 AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
endif()
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
