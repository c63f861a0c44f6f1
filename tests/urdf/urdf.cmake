# The robot description read back by independent tools (Debian: liburdfdom-tools for check_urdf,
# libkdl-parser-dev and liborocos-kdl-dev for the KDL chain, liburdfdom-dev for the limits). tools/bootstrap.sh
# installs them, so CI always runs this test; on a machine without them it is left out at configure time.
find_program(RUKO_CHECK_URDF check_urdf)
find_path(RUKO_KDL_PARSER_INCLUDE kdl_parser/kdl_parser.hpp)
find_path(RUKO_URDFDOM_INCLUDE urdf_parser/urdf_parser.h PATH_SUFFIXES urdfdom)
find_path(RUKO_EIGEN_INCLUDE Eigen/Core PATH_SUFFIXES eigen3)
find_library(RUKO_KDL_PARSER_LIB kdl_parser)
find_library(RUKO_OROCOS_KDL_LIB orocos-kdl)
find_library(RUKO_URDFDOM_MODEL_LIB urdfdom_model)
set(RUKO_URDF_CHECK_PARTS RUKO_CHECK_URDF RUKO_KDL_PARSER_INCLUDE RUKO_URDFDOM_INCLUDE RUKO_EIGEN_INCLUDE
    RUKO_KDL_PARSER_LIB RUKO_OROCOS_KDL_LIB RUKO_URDFDOM_MODEL_LIB)
set(RUKO_URDF_MISSING "")
foreach(part ${RUKO_URDF_CHECK_PARTS})
  if(NOT ${part})
    list(APPEND RUKO_URDF_MISSING ${part})
  endif()
endforeach()
if(RUKO_URDF_MISSING)
  message(STATUS "URDF test left out: not found ${RUKO_URDF_MISSING} (tools/bootstrap.sh installs them)")
else()
  ruko_add_test(urdf_kdl_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/urdf_kdl_test.cpp LABELS integration
                LIBS ${RUKO_KDL_PARSER_LIB} ${RUKO_OROCOS_KDL_LIB} ${RUKO_URDFDOM_MODEL_LIB})
  # System headers: their own warnings are not ours.
  target_include_directories(urdf_kdl_test SYSTEM PRIVATE ${RUKO_KDL_PARSER_INCLUDE} ${RUKO_URDFDOM_INCLUDE}
                             ${RUKO_EIGEN_INCLUDE})
  target_compile_definitions(urdf_kdl_test PRIVATE RUKO_CHECK_URDF="${RUKO_CHECK_URDF}")
endif()
