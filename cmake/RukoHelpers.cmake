# Shared build helpers: one function per kind of target.

function(ruko_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

macro(ruko_apply_sanitizers)
  if(RUKO_FUZZ)
    # Every source gets the coverage hooks and ASan+UBSan; only the fuzz executables link libFuzzer's main
    # (ruko_add_fuzzer), so the library itself stays an ordinary library.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "RUKO_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(RUKO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(RUKO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT RUKO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "RUKO_SANITIZE must be empty, address or thread")
  endif()
endmacro()

# ruko_add_test(<name> SOURCES <files...> [LABELS <labels...>] [LIBS <libs...>])
function(ruko_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LABELS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ruko_test_support ruko_core GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  ruko_strict_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  # The labels are set on the discovered list after discovery: a list value inside PROPERTIES is split on its way
  # through the discovery script, so "integration;slow" would become LABELS integration plus a stray property.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_script}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# One test executable per <name>_test.cpp in <dir>; <name>_slow_test.cpp also gets the label "slow".
function(ruko_add_tests_in dir label)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(file ${files})
    get_filename_component(name ${file} NAME_WE)
    set(labels ${label})
    if(name MATCHES "_slow_test$")
      list(APPEND labels slow)
    endif()
    ruko_add_test(${name} SOURCES ${file} LABELS ${labels})
  endforeach()
endfunction()

# ruko_add_bench(<name> SOURCES <files...> [LIBS <libs...>])
function(ruko_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ruko_core benchmark::benchmark ${ARG_LIBS})
  ruko_strict_warnings(${name})
endfunction()

# ruko_add_fuzzer(<name> SOURCES <files...>): a libFuzzer executable over the library's internals. Its seed
# corpus lives in fuzz/corpus/<name>.
function(ruko_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ruko_core)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  ruko_strict_warnings(${name})
endfunction()

# ruko_python_sanitizer_env(<var>): in a sanitizer build, the environment an (unsanitized) interpreter needs to
# load the extension module: the sanitizer runtime preloaded first; empty otherwise.
function(ruko_python_sanitizer_env var)
  set(env "")
  if(RUKO_SANITIZE)
    set(runtime libasan.so)
    if(RUKO_SANITIZE STREQUAL "thread")
      set(runtime libtsan.so)
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE preload
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The C++ runtime too: the interpreter does not link it, and the sanitizer's exception interceptor must
    # find the real __cxa_throw when the runtime starts.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so OUTPUT_VARIABLE cxx_runtime
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The interpreter's own allocations live until exit by design: leak checking would only report those.
    set(env "LD_PRELOAD=${preload} ${cxx_runtime}" "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  set(${var} "${env}" PARENT_SCOPE)
endfunction()

# ruko_add_pytests(<dir> <label> [PRELOAD]): one CTest per test_*.py in <dir>, run by pytest with the build
# tree's `ruko` package, ruko-sim and the `ruko` program in reach (RUKO_SIM, RUKO_CLI). PRELOAD: the tests load
# the extension module into the interpreter, so a sanitizer build needs the sanitizer runtime loaded first.
function(ruko_add_pytests dir label)
  cmake_parse_arguments(ARG "PRELOAD" "" "" ${ARGN})
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing)
    message(STATUS "pytest not found (Debian python3-pytest): the ${label} tests are not registered")
    return()
  endif()
  set(env "PYTHONPATH=${PROJECT_BINARY_DIR}/python:${PROJECT_SOURCE_DIR}/tests/support"
          "RUKO_SIM=$<TARGET_FILE:ruko-sim>"
          "RUKO_PUBLIC_HEADER=${PROJECT_SOURCE_DIR}/include/ruko_sdk/serviceinterface.h")
  if(TARGET ruko_cli)
    list(APPEND env "RUKO_CLI=$<TARGET_FILE:ruko_cli>")
  endif()
  if(ARG_PRELOAD)
    ruko_python_sanitizer_env(preload_env)
    list(APPEND env ${preload_env})
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${dir}/test_*.py)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    add_test(NAME ${label}_${stem}
      COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${file})
    set_tests_properties(${label}_${stem} PROPERTIES ENVIRONMENT "${env}" LABELS "integration;${label}" TIMEOUT 300)
  endforeach()
endfunction()
