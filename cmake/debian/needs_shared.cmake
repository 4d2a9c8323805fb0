# Read by cpack in a build of the static library: its packages would lack
# the shared library that libtably0 is for.
message(FATAL_ERROR "The Debian packages are made from a build of the shared library: "
  "configure a build directory of its own with -DBUILD_SHARED_LIBS=ON and run cpack there.")
