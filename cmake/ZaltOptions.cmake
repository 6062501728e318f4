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

set(ZALT_TEST_DIRS "" CACHE INTERNAL "")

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

# Tests are added after tests/support exists, so that they can link it.
macro(zalt_register_tests dir)
  set(ZALT_TEST_DIRS ${ZALT_TEST_DIRS} ${dir} CACHE INTERNAL "")
endmacro()

function(zalt_add_test_dirs)
  foreach(dir ${ZALT_TEST_DIRS})
    get_filename_component(lib ${dir} DIRECTORY)
    get_filename_component(libname ${lib} NAME)
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/tests/${libname})
  endforeach()
endfunction()
