# Shared compile settings for the project's own targets.

if(Q51_SANITIZE)
  add_compile_options(-fsanitize=${Q51_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${Q51_SANITIZE})
endif()

# Warnings are errors in our own code only; JUCE and other third-party sources keep their own.
function(q51_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A GoogleTest executable registered with CTest: q51_test(name SOURCES ... LIBS ...)
function(q51_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  q51_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "Q51_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endfunction()

# add_subdirectory for each named folder under `root` that has a CMakeLists.txt yet.
macro(q51_add_layers root)
  foreach(layer ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${root}/${layer}/CMakeLists.txt)
      add_subdirectory(${root}/${layer})
    endif()
  endforeach()
endmacro()
