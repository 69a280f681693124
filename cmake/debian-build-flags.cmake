# The compiler and linker flags Debian builds its packages with, as
# dpkg-buildflags gives them with every hardening feature on: fortified C
# library calls (-D_FORTIFY_SOURCE), the stack protector, read-only relocations
# bound at start (relro, now), format-string checks; and position-independent
# executables. Added to every target of the build, so that the three programs
# are built and linked alike. Included when DEBIAN_BUILD_FLAGS is ON (preset
# package-deb).
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  # From the source folder: -ffile-prefix-map then records paths relative to it.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${kind}
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
message(STATUS "Debian build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS}; linker: ${debian_LDFLAGS}")
