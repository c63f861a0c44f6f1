# Debian packages through CPack (tools/package.sh runs it). One package per install component:
#   runtime -> libruko-sdk2       the shared library (SONAME libruko_sdk_d.so.2)
#   dev     -> libruko-sdk-dev    headers, the .so link, CMake package, pkg-config file
#   sim     -> ruko-sim           the simulated controller and its page
#   tools   -> ruko-tools         the ruko command-line program
#   python  -> python3-ruko       the ruko Python module
# Components nothing installs are left out, so a build without the CLI or the Python module still packages.
# Runtime dependencies come from dpkg-shlibdeps; the dev package depends on the exact library version.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "ruko-sdk")
set(CPACK_PACKAGE_VENDOR "ruko")
set(CPACK_PACKAGE_CONTACT "ruko SDK maintainers <sdk@ruko.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The CLI and the Python module link the library of this build, which no installed package provides yet;
# their dependency on it is declared below (the exact version).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ruko.invalid/sdk")
set(CPACK_STRIP_FILES ON)

set(RUKO_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libruko-sdk2")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "client library for the ruko six-axis collaborative arm
Logs in to the arm's controller over TCP, starts, moves and queries the arm,
delivers real-time pushes and events to callbacks, and computes the arm's
kinematics locally.")
# The library is registered with ldconfig through a trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME "libruko-sdk-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libruko-sdk2 (= ${RUKO_DEB_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "development files of the ruko SDK
Headers, the CMake package (find_package(ruko_sdk)) and the pkg-config file of
libruko_sdk_d, the client library of the ruko six-axis collaborative arm.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME "ruko-sim")
if(RUKO_SIM_HTTP)
  set(CPACK_DEBIAN_SIM_PACKAGE_DEPENDS "libjs-three")  # the web view's three.js is a link to the system's
endif()
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_SIM_DESCRIPTION "simulated controller of the ruko six-axis collaborative arm
Serves the controller protocol on TCP, so that applications of the ruko SDK
can be developed and tested with no arm.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME "ruko-tools")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libruko-sdk2 (= ${RUKO_DEB_VERSION})")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "command-line tool of the ruko SDK
Queries, starts, moves and watches a ruko arm, or the simulated controller,
from a shell.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME "python3-ruko")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION "python")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "libruko-sdk2 (= ${RUKO_DEB_VERSION}), python3")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python module of the ruko SDK
Drives a ruko arm, or the simulated controller, from Python: every method of
the library's facade and a small Pythonic layer on top.")

# Every package carries its copyright file and a changelog where Debian expects them.
function(ruko_package_docs component package)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  set(changelog ${PROJECT_BINARY_DIR}/debian/${package}/changelog.Debian)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.Debian.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND gzip -n -9 -c ${changelog} > ${changelog}.gz
    DEPENDS ${changelog} VERBATIM)
  add_custom_target(ruko_changelog_${component} ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endfunction()

get_cmake_property(RUKO_INSTALL_COMPONENTS COMPONENTS)
set(CPACK_COMPONENTS_ALL "")
foreach(component runtime dev sim tools python)
  if(component IN_LIST RUKO_INSTALL_COMPONENTS)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(RUKO_DEB_PACKAGE ${package})
    ruko_package_docs(${component} ${package})
    list(APPEND CPACK_COMPONENTS_ALL ${component})
  endif()
endforeach()

include(CPack)
