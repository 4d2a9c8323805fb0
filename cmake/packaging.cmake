# Debian packages, made by `cpack -G DEB` in a build of the shared library:
#   libtably<ABI>  the shared library under its soname (libtably.so.0), with
#                  the shlibs file and the ldconfig trigger: what programs
#                  linked with it need to run;
#   libtably-dev   the headers, the libtably.so link, the static library when
#                  there is one, tably.pc and the CMake package: what is
#                  needed to build such programs.  It depends on the first
#                  at the same version.
# Each package has its copyright file and changelog.  A build of the static
# library makes no packages: cpack says so and stops.
set(tably_runtime_package libtably${tably_abi_version})
set(TABLY_DEB_MAINTAINER "tably developers <maintainers@tably.example>" CACHE STRING
  "The Maintainer field of the Debian packages")

# The documents every package carries: only in the packages (installing the
# component explicitly), never by a plain `cmake --install`.
set(tably_deb_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${tably_deb_dir}/changelog @ONLY)
find_program(TABLY_GZIP gzip)
if(TABLY_GZIP)
  # Compressed as Debian wants it: at the highest level, with no name or
  # time stamp in the header.
  execute_process(COMMAND ${TABLY_GZIP} -9 -n -c ${tably_deb_dir}/changelog
    OUTPUT_FILE ${tably_deb_dir}/changelog.gz)
endif()
foreach(pair "runtime;${tably_runtime_package}" "dev;libtably-dev")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(TABLY_GZIP)
    install(FILES ${tably_deb_dir}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

set(CPACK_PACKAGE_NAME tably)
set(CPACK_PACKAGE_VENDOR "the tably developers")
set(CPACK_PACKAGE_CONTACT "${TABLY_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TABLY_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${tably_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # (read for every package: only libtably0 has a library)
# The ldconfig trigger.  CPack also writes a postinst and a postrm that call
# ldconfig (lintian warns that the trigger makes them redundant; scripts of
# our own in their place would be empty, which it warns of as well).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "formatted output for numerical programs
tably prints numbers for numerical programs: a text with embedded
directives and the program's arrays give numbers in well-chosen fields,
vectors and matrices with index labels in blocks that fit the line,
tables with headings, bit strings, sparse columns, complex numbers, and
framed error messages that keep statistics and may end the program.
It has a C++20 interface and a C interface.
.
This package contains the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtably-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "formatted output for numerical programs (development files)
tably prints numbers for numerical programs: a text with embedded
directives and the program's arrays give numbers in well-chosen fields,
vectors and matrices with index labels in blocks that fit the line,
tables with headings, bit strings, sparse columns, complex numbers, and
framed error messages that keep statistics and may end the program.
It has a C++20 interface and a C interface.
.
This package contains the headers, the link to the shared library, the
pkg-config file tably.pc and the CMake package (find_package(tably)).")

if(NOT tably_type STREQUAL "SHARED_LIBRARY")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/needs_shared.cmake)
endif()
include(CPack)
