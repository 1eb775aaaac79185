# What `cmake --install` puts where, and the Debian packages that cpack makes of it: the programs
# with their manual pages, the shared library, and the development files (header, static library,
# pkg-config file, CMake package, library manual page). The directories and the default component
# are set by install_dirs.cmake.
include(CMakePackageConfigHelpers)

install(TARGETS quillmarsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS qmsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS qmshgrep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# unqmsh and qmshcat: the build tree's symbolic links to qmsh, installed as links. Windows gets
# qmsh.exe alone.
if(NOT WIN32)
  install(FILES $<TARGET_FILE_DIR:qmsh>/unqmsh $<TARGET_FILE_DIR:qmsh>/qmshcat
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()

install(TARGETS quillmarsh_shared EXPORT quillmarshTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(TARGETS quillmarsh_static EXPORT quillmarshTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/quillmarsh/qmsh.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillmarsh COMPONENT development)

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

# Compressed files are made with gzip -9n: the same bytes on every build, with no name or time.
find_program(GZIP gzip REQUIRED)
function(quillmarsh_gzip input output)
  get_filename_component(plain ${output} NAME_WLE)
  get_filename_component(directory ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${directory}/${plain}
    COMMAND ${GZIP} -9nf ${directory}/${plain}
    DEPENDS ${input} VERBATIM)
endfunction()

# Manual pages: every page in man/ is installed gzipped, section 3 with the development files and
# the others with the programs, and beside it a link for each further name of its NAME line (the
# functions of qmsh.3, the program names of a page that documents several), so that
# `man qmsh_compressor_write` finds its page.
file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
set(manual_dir ${PROJECT_BINARY_DIR}/man)
file(REMOVE_RECURSE ${manual_dir}/links)
file(MAKE_DIRECTORY ${manual_dir}/links)
set(compressed_pages)
foreach(page IN LISTS manual_pages)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  get_filename_component(page_name ${page} NAME)
  get_filename_component(page_title ${page} NAME_WLE)
  string(REGEX MATCH "[1-9]$" section ${page_name})
  if(section STREQUAL "3")
    set(component development)
  else()
    set(component program)
  endif()
  quillmarsh_gzip(${page} ${manual_dir}/${page_name}.gz)
  list(APPEND compressed_pages ${manual_dir}/${page_name}.gz)
  install(FILES ${manual_dir}/${page_name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})

  file(READ ${page} text)
  if(NOT text MATCHES "\n\\.SH NAME\n([^\\]*)\\\\-")
    message(FATAL_ERROR "${page}: no NAME line of the form \"name, name \\- summary\"")
  endif()
  string(REGEX REPLACE "[ ,\n]+" ";" names "${CMAKE_MATCH_1}")
  list(REMOVE_ITEM names "" ${page_title})
  file(MAKE_DIRECTORY ${manual_dir}/links/man${section})
  foreach(name IN LISTS names)
    file(CREATE_LINK ${page_name}.gz ${manual_dir}/links/man${section}/${name}.${section}.gz SYMBOLIC)
    install(FILES ${manual_dir}/links/man${section}/${name}.${section}.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})

# Debian packages: each holds its copyright file and changelog, installed only by a component's
# own install (`cmake --install --component`, which cpack runs), not by a plain one.
set(QUILLMARSH_MAINTAINER "Quillmarsh developers <developers@quillmarsh.org>" CACHE STRING
  "Name and address of the packages' maintainer")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
file(READ LICENSE license)
# The terms of the licence, after its title and copyright line, as a field of the copyright file:
# each line indented by one space, an empty one written as a dot.
string(REGEX REPLACE "^.*\nCopyright[^\n]*\n\n" "" license_terms "${license}")
string(REGEX REPLACE "\n+$" "" license_terms "${license_terms}")
string(REGEX REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REPLACE "\n" "\n " QUILLMARSH_LICENSE_TERMS " ${license_terms}")
configure_file(cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(cmake/debian/changelog.in ${debian_dir}/changelog @ONLY)
quillmarsh_gzip(${debian_dir}/changelog ${debian_dir}/changelog.gz)
add_custom_target(debian_changelog ALL DEPENDS ${debian_dir}/changelog.gz)

set(package_of_program quillmarsh)
set(package_of_runtime libquillmarsh${QUILLMARSH_LIBRARY_SOVERSION})
set(package_of_development libquillmarsh-dev)
foreach(component program runtime development)
  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_of_${component}}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# The shared library's control files: the symbols of its C API, each there since the first
# version, and the trigger that runs ldconfig once the package is unpacked.
include(cmake/api_functions.cmake)
quillmarsh_api_functions(${PROJECT_SOURCE_DIR}/include/quillmarsh/qmsh.h api_functions)
set(symbols "libquillmarsh.so.${QUILLMARSH_LIBRARY_SOVERSION} ${package_of_runtime} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: ${package_of_development}\n")
foreach(function IN LISTS api_functions)
  string(APPEND symbols " ${function}@Base 1.0.0\n")
endforeach()
file(WRITE ${debian_dir}/symbols "${symbols}")
file(WRITE ${debian_dir}/triggers "activate-noawait ldconfig\n")
# CPack would also write a postinst and a postrm that call ldconfig, which the trigger makes
# redundant; it writes neither when the control files name a postinst and a postrm, and adds only
# those that exist.
set(no_script_dir ${debian_dir}/no-maintainer-scripts)

set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VERSION ${QUILLMARSH_LIBRARY_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUILLMARSH_MAINTAINER})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# objcopy, which the pre-build script runs; every CPACK_ variable reaches cpack.
set(CPACK_QUILLMARSH_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/remove_comments.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quillmarsh)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${package_of_program})
# qmshgrep's regular expressions are PCRE2's, from Debian's shared library; the version is the
# one that its symbols file gives the functions it calls.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libpcre2-8-0 (>= 10.22)")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "compressor for the QMSH format\nqmsh compresses and decompresses files with the command line of the usual Unix\ncompressors (unqmsh and qmshcat are its other names; tar -I qmsh works).\nquillmarsh compresses and decompresses with a fixed command line of its own,\nand prints every occurrence of a pattern in a compressed text with its\ncontext. qmshgrep searches compressed texts for the lines that match patterns,\nwith the options of grep, decoding and matching in one pass on every core.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${package_of_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${debian_dir}/symbols ${debian_dir}/triggers
  ${no_script_dir}/postinst ${no_script_dir}/postrm)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "QMSH compression library\nThe shared library that compresses and decompresses the QMSH format in memory,\nin one call or streaming, on as many threads as asked for.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${package_of_development})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${package_of_runtime} (= ${QUILLMARSH_LIBRARY_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "QMSH compression library - development files\nThe C header, the static library, the pkg-config file, the CMake package and\nthe manual pages of the QMSH compression library.")
include(CPack)
