# One JUCE library per build configuration for everything that is not the plugin: the views, the
# gallery, the view benchmarks and the tests that paint views or host plugins. JUCE's modules are
# one large translation unit each, so compiling them once here rather than inside every program
# that uses them is most of a Release build's time.
#
# The plugin keeps its own copy: its wrappers compile JUCE with the plugin's own definitions
# (JucePlugin_*, no modal loops, the plugin client), which this library must not be mixed with.
set(q51_juce_modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_processors)
add_library(q51_juce STATIC)
# Debian's JUCE draws images with the system libpng and libjpeg.
target_link_libraries(q51_juce PRIVATE ${q51_juce_modules}
  PUBLIC juce::juce_recommended_config_flags juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(q51_juce PUBLIC
  JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
  JUCE_STANDALONE_APPLICATION=1 JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
  # The VST3 host test loads the built bundle through JUCE's own hosting.
  JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=0)
foreach(module ${q51_juce_modules})
  target_include_directories(q51_juce PUBLIC $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(q51_juce PUBLIC $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# q51_precompile_juce(TARGET): the target's files read JUCE's GUI headers precompiled; reading them
# is most of each view's compile time. With the standard headers precompiled, GCC 12 at -O3 reports
# some std::string copies as overflowing or out of bounds, as in the test programs (GCC bug 105651).
function(q51_precompile_juce target)
  target_precompile_headers(${target} PRIVATE <juce_gui_basics/juce_gui_basics.h>
    <algorithm> <cmath> <functional> <memory> <optional> <string> <string_view> <vector>)
  target_compile_options(${target} PRIVATE
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow;-Wno-array-bounds>")
endfunction()
