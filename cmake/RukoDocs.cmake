# The API reference: `docs` runs Doxygen over include/ruko_sdk (docs/Doxyfile.in) into <build>/docs/api/html.
# Defined only when Doxygen is found (Debian doxygen; tools/bootstrap.sh installs it). Not part of `all`.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target")
  return()
endif()
set(RUKO_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs/api)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
file(GLOB RUKO_DOCS_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/ruko_sdk/*.h)
add_custom_command(OUTPUT ${RUKO_DOCS_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUKO_DOCS_OUTPUT}
  COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
  DEPENDS ${PROJECT_BINARY_DIR}/Doxyfile ${RUKO_DOCS_HEADERS}
  COMMENT "Doxygen: API reference in ${RUKO_DOCS_OUTPUT}/html"
  VERBATIM)
add_custom_target(docs DEPENDS ${RUKO_DOCS_OUTPUT}/html/index.html)
