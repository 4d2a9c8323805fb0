# Included by the consumer projects after they have taken tably in: tably
# inside a larger build brings its library and nothing else (no tests,
# demonstration program, benchmarks or fuzz targets: no other target and no
# subdirectory), and it leaves the build type alone.  Its install rules are
# checked by installing the consumer.
get_property(tably_targets DIRECTORY ${TABLY_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
get_property(tably_subdirs DIRECTORY ${TABLY_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
list(SORT tably_targets)
if(NOT tably_targets STREQUAL "tably;tably_objects" OR tably_subdirs)
  message(FATAL_ERROR "tably as a subproject added the targets [${tably_targets}] and the subdirectories [${tably_subdirs}]")
endif()
if(CMAKE_BUILD_TYPE)
  message(FATAL_ERROR "tably as a subproject set the build type to ${CMAKE_BUILD_TYPE}")
endif()

if(CONSUMER_LANGUAGE STREQUAL "C")
  add_executable(subproject_consumer ${CMAKE_CURRENT_LIST_DIR}/consumer.c)
else()
  add_executable(subproject_consumer ${CMAKE_CURRENT_LIST_DIR}/consumer.cpp)
endif()
target_link_libraries(subproject_consumer PRIVATE tably::tably)
add_test(NAME consumer_runs COMMAND subproject_consumer)
install(TARGETS subproject_consumer)
