# Included by each layer's test folder with `q51_layer` set: every *Test.cpp, in the folder or a
# subfolder, is one test program linked against that layer; it includes from its own folder and the
# layer's. A layer that brings its own main sets q51_layer_test_main to the library that holds it.
#
# Programs that start threads are labelled "threads" and run under ThreadSanitizer in CI, and that
# pass builds only them: a name ending in ThreadsTest, and the programs named in
# q51_layer_thread_tests, whose objects start threads of their own (a settings suite, the unit, the
# controller and its workers). A program that starts none stays out of that build; one that starts a
# thread without the label fails (tests/support/ThreadCensus.cpp), so the list cannot fall behind.
#
# Each test gets Q51_TEST_TMP, a scratch folder in the build tree, and a time limit, so that a hang
# fails its test instead of holding the whole run.
if(NOT DEFINED q51_layer_test_main)
  set(q51_layer_test_main GTest::gtest_main)
endif()
file(GLOB_RECURSE q51_layer_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
foreach(src ${q51_layer_tests})
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(folder ${src} DIRECTORY)
  set(target q51_${q51_layer}_${name})
  add_executable(${target} ${src} ${q51_layer_test_support})
  q51_target_defaults(${target})
  target_include_directories(${target} PRIVATE ${folder} ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE q51_${q51_layer} ${q51_layer_test_libs} GTest::gtest GTest::gmock ${q51_layer_test_main})
  q51_reuse_test_pch(${target})
  # One label only: test discovery passes properties through a list, so a second would be lost.
  set(label ${q51_layer})
  if(name MATCHES "ThreadsTest$" OR name IN_LIST q51_layer_thread_tests)
    set(label threads)
    set_property(GLOBAL APPEND PROPERTY q51_threads_tests ${target})
  else()
    target_link_libraries(${target} PRIVATE q51_thread_census)
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT ${q51_test_timeout}
    ENVIRONMENT "Q51_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endforeach()
