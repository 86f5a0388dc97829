# Shared compile settings for the project's own targets.

if(Q51_SANITIZE)
  add_compile_options(-fsanitize=${Q51_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${Q51_SANITIZE})
endif()

# Warnings are errors in our own code only; JUCE and other third-party sources keep their own.
function(q51_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    # GCC 12 at -O3 reports std::string concatenation as overlapping memcpy (GCC bug 105651).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()


# add_subdirectory for each named folder under `root` that has a CMakeLists.txt yet.
macro(q51_add_layers root)
  foreach(layer ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${root}/${layer}/CMakeLists.txt)
      add_subdirectory(${root}/${layer})
    endif()
  endforeach()
endmacro()

# One layer's library from every .cpp in the calling folder, linked to the layers and packages given.
function(q51_layer_library layer)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(q51_${layer} STATIC ${sources})
  q51_target_defaults(q51_${layer})
  # Hidden from other shared objects: in a plugin's shared module a call from one of our files to
  # another is then direct, and within a file the compiler may inline it, instead of going through
  # the module's symbol table as if a host could replace it (a hop on every call of the render path).
  set_target_properties(q51_${layer} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(q51_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(q51_${layer} PUBLIC ${ARGN})
endfunction()
