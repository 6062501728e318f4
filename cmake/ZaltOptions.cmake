# Shared compile options and helpers for every Zalt target.

function(zalt_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ZALT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds a library whose sources are every .cpp under Sources/ (recursively).
# Public headers live in include/<name>/; Sources/ is private to the library.
function(zalt_add_library name type)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/Sources/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Sources/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  add_library(${name} ${type} ${sources})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Sources)
  zalt_target_options(${name})
  if(type STREQUAL "SHARED")
    # Nothing interposes our own functions: calls inside a library go straight to it (and may be
    # inlined) instead of through its symbol table, and the loader resolves fewer symbols at
    # start. Programs that link it are position-independent, as Qt requires, so a function's
    # address is the same on both sides.
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
endfunction()

# Each library adds its own tests folder, last in its CMakeLists.txt. The folder shows the framework:
# tests/ holds one GoogleTest program (zalt_add_gtest); a qtest/ folder inside it holds Qt Test
# programs, one per file (zalt_add_qtests).
macro(zalt_add_tests)
  if(ZALT_BUILD_TESTS)
    add_subdirectory(tests)
  endif()
endmacro()

# zalt_add_gtest(NAME SOURCES <files...> LIBS <targets...> [INCLUDES <dirs...>])
function(zalt_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ZaltTestMain GTest::gtest)
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  zalt_target_options(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LANG=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zalt_add_qtests(PREFIX LIBS <targets...> [INCLUDES <dirs...>]): one Qt Test program for each .cpp
# of the current folder, named PREFIX and the file's name, and tested as PREFIX.name. The folder's
# headers are shared by all of them.
function(zalt_add_qtests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB support_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(test_file ${test_files})
    get_filename_component(test_name ${test_file} NAME_WE)
    add_executable(${prefix}${test_name} ${test_file} ${support_headers})
    target_link_libraries(${prefix}${test_name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${prefix}${test_name} PRIVATE ${ARG_INCLUDES})
    zalt_target_options(${prefix}${test_name})
    add_test(NAME ${prefix}.${test_name} COMMAND ${prefix}${test_name})
    set_tests_properties(${prefix}.${test_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LANG=C.UTF-8")
  endforeach()
endfunction()
