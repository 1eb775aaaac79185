# What `cmake --install` puts where, and the Debian packages that cpack makes of it: the program
# with its manual page, the shared library, and the development files (header, static library,
# pkg-config file, CMake package, library manual page).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS quillmarsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES man/quillmarsh.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(TARGETS qmsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# unqmsh and qmshcat: the build tree's symbolic links to qmsh, installed as links. Windows gets
# qmsh.exe alone.
if(NOT WIN32)
  install(FILES $<TARGET_FILE_DIR:qmsh>/unqmsh $<TARGET_FILE_DIR:qmsh>/qmshcat
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
install(FILES man/qmsh.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

install(TARGETS quillmarsh_shared EXPORT quillmarshTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(TARGETS quillmarsh_static EXPORT quillmarshTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/quillmarsh/qmsh.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillmarsh COMPONENT development)
install(FILES man/qmsh.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)

set(cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quillmarsh)
install(EXPORT quillmarshTargets NAMESPACE quillmarsh:: DESTINATION ${cmake_package_dir} COMPONENT development)
configure_package_config_file(cmake/quillmarshConfig.cmake.in ${PROJECT_BINARY_DIR}/quillmarshConfig.cmake
  INSTALL_DESTINATION ${cmake_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quillmarshConfigVersion.cmake
  VERSION ${QUILLMARSH_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quillmarshConfig.cmake ${PROJECT_BINARY_DIR}/quillmarshConfigVersion.cmake
  DESTINATION ${cmake_package_dir} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so the packages may install anywhere.
file(RELATIVE_PATH QUILLMARSH_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/quillmarsh.pc.in ${PROJECT_BINARY_DIR}/quillmarsh.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillmarsh.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VERSION ${QUILLMARSH_LIBRARY_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmarsh developers <quillmarsh@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compressor for the QMSH format, with a context search of compressed texts")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quillmarsh)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
  "compressor for the QMSH format\n The quillmarsh program compresses files into QMSH, decompresses them, and\n prints every occurrence of a pattern in a compressed text with its context.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libquillmarsh${QUILLMARSH_LIBRARY_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "QMSH compression library\n The shared library that compresses and decompresses the QMSH format in memory.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquillmarsh-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libquillmarsh${QUILLMARSH_LIBRARY_SOVERSION} (= ${QUILLMARSH_LIBRARY_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "QMSH compression library - development files\n The C header, the static library, the pkg-config file, the CMake package and\n the manual page of the QMSH compression library.")
include(CPack)
