# JUCE is compiled once per build configuration, inside the plugin's shared code (src/plugin): the
# plugins, the standalone app, the views, the gallery, the view benchmarks and the tests that paint
# views all run on that one copy, compiled with the plugin's definitions (JucePlugin_*, no modal
# loops). JUCE's modules are one large translation unit each and the views read its headers, so a
# second configuration would double most of a Release build's time.
#
# q51_juce: what a program needs to use that copy. The shared code takes JUCE's modules as private
# sources, so their include folders and definitions are handed on here (as JUCE's own plugin
# wrappers take them), and linking it brings the compiled modules.
add_library(q51_juce INTERFACE)
target_link_libraries(q51_juce INTERFACE Q51Plugin)
target_include_directories(q51_juce INTERFACE $<TARGET_PROPERTY:Q51Plugin,INCLUDE_DIRECTORIES>)
target_compile_definitions(q51_juce INTERFACE $<TARGET_PROPERTY:Q51Plugin,COMPILE_DEFINITIONS>)

# q51_precompile_juce(TARGET): the target's files read JUCE's GUI headers precompiled; reading them
# is most of each view's compile time. With the standard headers precompiled, GCC 12 at -O3 reports
# some std::string copies as overflowing or out of bounds, as in the test programs (GCC bug 105651).
function(q51_precompile_juce target)
  target_precompile_headers(${target} PRIVATE <juce_gui_basics/juce_gui_basics.h>
    <algorithm> <cmath> <functional> <memory> <optional> <string> <string_view> <vector>)
  target_compile_options(${target} PRIVATE
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow;-Wno-array-bounds>")
endfunction()
