# The Debian packages.
#
# Included by tests/CMakeLists.txt, this file registers the test
# debian_packages where Debian's dpkg-deb is there; run with cmake -P it is
# the test.  It configures a build of the shared library of its own (prefix
# /usr, as a package has it), builds it, runs `cpack -G DEB` and reads the
# two packages: their control fields (names, sections, dependencies), their
# control files (the shlibs file and the ldconfig trigger of the library's
# package) and their contents, file by file; the library carries its soname
# and is stripped.  Where lintian is installed it must report no error.
# The package test does not depend on the build that registers it (its
# library is built without sanitizers), so sanitizer builds leave it out.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  include(${SOURCE_DIR}/tests/install/steps.cmake)
  set(build ${WORK_DIR}/build)
  file(REMOVE_RECURSE ${WORK_DIR})
  step("configuring the shared library" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DBUILD_SHARED_LIBS=ON -DTABLY_TESTS=OFF -DTABLY_DEMO=OFF -DCMAKE_INSTALL_PREFIX=/usr)
  step("building the shared library" ${CMAKE_COMMAND} --build ${build})
  step("cpack -G DEB" ${CPACK} -G DEB --config ${build}/CPackConfig.cmake -B ${build}/packages)
  file(STRINGS ${build}/CMakeCache.txt libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
  string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
  if(NOT libdir MATCHES "^lib(/|$)")
    message(FATAL_ERROR "the library directory is ${libdir}")
  endif()

  # Expected: the fields and the listing (`dpkg-deb -c`: path, and the
  # target of a link) of each package.
  set(runtime libtably${ABI})
  set(headers "")
  file(GLOB installed_headers RELATIVE ${SOURCE_DIR}/include ${SOURCE_DIR}/include/tably/*)
  foreach(h ${installed_headers})
    list(APPEND headers "usr/include/${h}")
  endforeach()
  set(${runtime}_files
    "usr/${libdir}/libtably.so.${ABI} -> libtably.so.${VERSION}"
    "usr/${libdir}/libtably.so.${VERSION}"
    "usr/share/doc/${runtime}/changelog.gz"
    "usr/share/doc/${runtime}/copyright")
  set(libtably-dev_files
    ${headers}
    "usr/${libdir}/cmake/tably/tablyConfig.cmake"
    "usr/${libdir}/cmake/tably/tablyConfigVersion.cmake"
    "usr/${libdir}/cmake/tably/tablyTargets-relwithdebinfo.cmake"
    "usr/${libdir}/cmake/tably/tablyTargets.cmake"
    "usr/${libdir}/libtably.so -> libtably.so.${ABI}"
    "usr/${libdir}/pkgconfig/tably.pc"
    "usr/share/doc/libtably-dev/changelog.gz"
    "usr/share/doc/libtably-dev/copyright")
  set(${runtime}_fields "Package: ${runtime}" "Version: ${VERSION}" "Section: libs")
  set(libtably-dev_fields "Package: libtably-dev" "Version: ${VERSION}" "Section: libdevel"
    "Depends: ${runtime} (= ${VERSION})")

  file(GLOB debs ${build}/packages/*.deb)
  list(LENGTH debs n)
  if(NOT n EQUAL 2)
    message(FATAL_ERROR "cpack made ${n} packages, not two: ${debs}")
  endif()
  foreach(package ${runtime} libtably-dev)
    file(GLOB deb ${build}/packages/${package}_${VERSION}_*.deb)
    if(NOT deb)
      message(FATAL_ERROR "no package ${package}_${VERSION}: ${debs}")
    endif()
    step("reading the fields of ${package}" ${DPKG_DEB} -f ${deb} Package Version Section Depends)
    string(REGEX MATCHALL "[^\n]+" fields "${step_output}")
    foreach(f ${${package}_fields})
      if(NOT f IN_LIST fields)
        message(FATAL_ERROR "${package} lacks the field \"${f}\":\n${step_output}")
      endif()
    endforeach()
    step("listing ${package}" ${DPKG_DEB} -c ${deb})
    string(REGEX MATCHALL "[^\n]+" listing "${step_output}")
    set(files "")
    foreach(line ${listing})
      # Mode, owner, size, date, time, then the path.
      if(NOT line MATCHES "^([-dl])[^ ]* +root/root +[0-9]+ +[^ ]+ +[^ ]+ +\\./(.*)$")
        message(FATAL_ERROR "${package}: unexpected line (not owned by root?): ${line}")
      endif()
      if(NOT CMAKE_MATCH_1 STREQUAL "d")
        list(APPEND files "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    list(SORT files)
    set(expected ${${package}_files})
    list(SORT expected)
    if(NOT files STREQUAL expected)
      string(REPLACE ";" "\n  " files_text "${files}")
      string(REPLACE ";" "\n  " expected_text "${expected}")
      message(FATAL_ERROR "${package} holds\n  ${files_text}\ninstead of\n  ${expected_text}")
    endif()
    message(STATUS "${package}: the fields and files expected")
  endforeach()

  # The library's package: Depends from the library's own needs, the shlibs
  # file and the ldconfig trigger; the library itself by its soname, without
  # debugging sections.
  file(GLOB deb ${build}/packages/${runtime}_*.deb)
  step("reading the dependencies" ${DPKG_DEB} -f ${deb} Depends)
  if(NOT step_output MATCHES "libc6" OR NOT step_output MATCHES "libstdc\\+\\+6")
    message(FATAL_ERROR "${runtime} does not depend on the C and C++ libraries: ${step_output}")
  endif()
  step("reading the shlibs file" ${DPKG_DEB} -I ${deb} shlibs)
  if(NOT step_output STREQUAL "libtably ${ABI} ${runtime} (= ${VERSION})\n")
    message(FATAL_ERROR "${runtime}'s shlibs file is [${step_output}]")
  endif()
  step("reading the triggers" ${DPKG_DEB} -I ${deb} triggers)
  if(NOT step_output MATCHES "^activate-noawait ldconfig\n$")
    message(FATAL_ERROR "${runtime}'s triggers are [${step_output}]")
  endif()
  step("unpacking ${runtime}" ${DPKG_DEB} -x ${deb} ${WORK_DIR}/root)
  set(lib ${WORK_DIR}/root/usr/${libdir}/libtably.so.${VERSION})
  step("reading the library's dynamic section" ${READELF} -d ${lib})
  if(NOT step_output MATCHES "SONAME[^\n]*\\[libtably\\.so\\.${ABI}\\]")
    message(FATAL_ERROR "the packaged library's soname is not libtably.so.${ABI}:\n${step_output}")
  endif()
  step("reading the library's sections" ${READELF} -S -W ${lib})
  if(step_output MATCHES "\\.debug_")
    message(FATAL_ERROR "the packaged library is not stripped")
  endif()

  if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} ${debs} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(out MATCHES "(^|\n)E: " OR NOT rc MATCHES "^[0-9]+$")
      message(FATAL_ERROR "lintian reports errors (${rc}):\n${out}${err}")
    endif()
    message(STATUS "lintian: no errors\n${out}")
  else()
    message(STATUS "lintian is not installed: the packages were not checked by it")
  endif()
else()
  if(NOT TABLY_INSTALL OR TABLY_SANITIZE OR "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "-fsanitize")
    return()
  endif()
  # cpack's Debian packages need dpkg-deb and dpkg-shlibdeps (Debian:
  # dpkg-dev) and the file utility.
  find_program(TABLY_DPKG_DEB dpkg-deb)
  find_program(TABLY_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(TABLY_FILE file)
  find_program(TABLY_LINTIAN lintian)
  if(NOT TABLY_DPKG_DEB OR NOT TABLY_DPKG_SHLIBDEPS OR NOT TABLY_FILE)
    message(STATUS "The test debian_packages needs dpkg-deb, dpkg-shlibdeps and file (Debian: dpkg-dev, file): left out")
    return()
  endif()
  add_test(NAME debian_packages
    COMMAND ${CMAKE_COMMAND}
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/debian_packages
      -DGENERATOR=${CMAKE_GENERATOR}
      -DC_COMPILER=${CMAKE_C_COMPILER}
      -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DCPACK=${CMAKE_CPACK_COMMAND}
      -DDPKG_DEB=${TABLY_DPKG_DEB}
      -DLINTIAN=${TABLY_LINTIAN}
      -DREADELF=${CMAKE_READELF}
      -DVERSION=${PROJECT_VERSION}
      -DABI=${tably_abi_version}
      -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(debian_packages PROPERTIES TIMEOUT 300)
endif()
