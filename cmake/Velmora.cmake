# One static library per source folder: every .cpp/.h/.ui of the folder (not of its sub-folders).
function(velmora_library name)
  cmake_parse_arguments(VL "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  foreach(_ex IN LISTS VL_EXCLUDE)
    list(REMOVE_ITEM _src "${CMAKE_CURRENT_SOURCE_DIR}/${_ex}")
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}/src"
    "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include")
  target_link_libraries(${name} PUBLIC ${VL_LIBS})
endfunction()

# A Qt Test executable registered with CTest, run offscreen in its own scratch folder.
function(velmora_test name)
  cmake_parse_arguments(VT "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${VT_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE Qt6::Test ${VT_LIBS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    VELMORA_RUN_DIR="${VELMORA_RUN_DIR}"
    VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(_wd "${CMAKE_BINARY_DIR}/tests/work/${name}")
  file(MAKE_DIRECTORY "${_wd}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${_wd}")
  if(NOT VT_TIMEOUT)
    set(VT_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${VT_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LC_ALL=C.UTF-8")
endfunction()

# A program that loads the help plugin (run/libvelmora_help.so). The plugin holds only the
# help floor and takes everything of core and widgets from the program: the program holds
# both libraries whole and exports its symbols, so there is one logger, one font registry
# and one set of seams in the process.
function(velmora_help_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE
    "LINKER:--whole-archive" "$<TARGET_FILE:velmora_core>" "$<TARGET_FILE:velmora_widgets>" "LINKER:--no-whole-archive")
  add_dependencies(${target} velmora_help_plugin)
endfunction()
