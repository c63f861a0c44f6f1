# The user guide's snippets as tests (label `guide`): per page of docs/guide, one test runs its C++ snippets
# against this tree's library and one its Python snippets against this tree's package, each snippet against
# simulators of its own (tools/guide_snippets.py). A page without snippets of a language has no test of it.
if(NOT RUKO_BUILD_TESTS OR NOT TARGET ruko-sim OR NOT Python3_Interpreter_FOUND)
  return()
endif()

set(RUKO_GUIDE_RUNNER ${PROJECT_SOURCE_DIR}/tools/guide_snippets.py)
set(RUKO_GUIDE_ARGS --sim $<TARGET_FILE:ruko-sim> --cxx ${CMAKE_CXX_COMPILER}
    --include ${PROJECT_SOURCE_DIR}/include --library $<TARGET_FILE:ruko_sdk>)
if(TARGET ruko_cli)
  list(APPEND RUKO_GUIDE_ARGS --cli-dir $<TARGET_FILE_DIR:ruko_cli>)
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND RUKO_GUIDE_ARGS --launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
if(RUKO_SANITIZE STREQUAL "address")
  list(APPEND RUKO_GUIDE_ARGS "--cxxflags=-fsanitize=address,undefined -fno-sanitize-recover=undefined")
elseif(RUKO_SANITIZE STREQUAL "thread")
  list(APPEND RUKO_GUIDE_ARGS "--cxxflags=-fsanitize=thread")
endif()

set(RUKO_GUIDE_PYTHON_ARGS --python ${Python3_EXECUTABLE} --pythonpath ${PROJECT_BINARY_DIR}/python)
ruko_python_sanitizer_env(preload_env)
foreach(setting ${preload_env})
  list(APPEND RUKO_GUIDE_PYTHON_ARGS "--python-env=${setting}")
endforeach()

# The README's five-minute path is checked the same way.
file(GLOB RUKO_GUIDE_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide/*.md)
list(APPEND RUKO_GUIDE_PAGES ${PROJECT_SOURCE_DIR}/README.md)
foreach(page ${RUKO_GUIDE_PAGES})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  get_filename_component(stem ${page} NAME_WE)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" stem ${stem})
  file(STRINGS ${page} fences REGEX "^ *```(cpp|python) guide")
  foreach(lang cpp python)
    if(NOT fences MATCHES "```${lang} guide")
      continue()
    endif()
    if(lang STREQUAL "python" AND NOT TARGET ruko_python)
      continue()
    endif()
    set(args ${RUKO_GUIDE_ARGS})
    if(lang STREQUAL "python")
      list(APPEND args ${RUKO_GUIDE_PYTHON_ARGS})
    endif()
    add_test(NAME guide_${stem}_${lang}
             COMMAND ${Python3_EXECUTABLE} ${RUKO_GUIDE_RUNNER} --lang ${lang} ${args} ${page})
    set_tests_properties(guide_${stem}_${lang} PROPERTIES LABELS "guide" TIMEOUT 600)
  endforeach()
endforeach()

# The runner itself: what it reads as a snippet and how it points a snippet at its simulators.
add_test(NAME guide_snippets_runner COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/guide_snippets_test.py)
set_tests_properties(guide_snippets_runner PROPERTIES LABELS "guide;unit")
