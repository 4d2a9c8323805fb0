# Install rules: headers, library, CMake package and pkg-config file.  Two
# components, the packages of cmake/packaging.cmake: runtime (the shared
# library under its soname, what programs need to run) and dev (everything
# needed to build programs: headers, the .so link, a static library, the
# CMake package and tably.pc).
install(TARGETS tably EXPORT tablyTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY include/tably DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT tablyTargets NAMESPACE tably:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tably COMPONENT dev)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/tablyConfig.cmake.in ${PROJECT_BINARY_DIR}/tablyConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tably)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tablyConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tablyConfig.cmake ${PROJECT_BINARY_DIR}/tablyConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tably COMPONENT dev)

# The pkg-config file finds its prefix from its own place, so that a copy
# installed with `cmake --install --prefix` elsewhere works as well.  A static
# tably needs the C++ runtime and the thread library on every link line; a
# shared one records them itself, so they are only private there.
file(RELATIVE_PATH tably_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" tably_pc_to_prefix "${tably_pc_to_prefix}")
set(tably_pc_deps "")
foreach(lib IN LISTS tably_cxx_runtime)
  if(lib MATCHES "^-" OR IS_ABSOLUTE "${lib}")
    string(APPEND tably_pc_deps " ${lib}")
  else()
    string(APPEND tably_pc_deps " -l${lib}")
  endif()
endforeach()
string(APPEND tably_pc_deps " -pthread")
string(STRIP "${tably_pc_deps}" tably_pc_deps)
if(tably_type STREQUAL "STATIC_LIBRARY")
  set(tably_pc_libs "-ltably ${tably_pc_deps}")
  set(tably_pc_libs_private "")
else()
  set(tably_pc_libs "-ltably")
  set(tably_pc_libs_private "${tably_pc_deps}")
endif()
configure_file(cmake/tably.pc.in ${PROJECT_BINARY_DIR}/tably.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tably.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

include(${PROJECT_SOURCE_DIR}/cmake/packaging.cmake)
