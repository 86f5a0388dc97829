#include <cstdio>
#include <cstdlib>

#include "plugin/Q51Processor.h"

// JUCE's wrappers (LV2, VST3, standalone) create the instrument through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    q51::host::Error error;
    auto unit = q51::Q51AudioUnit::create(&error);
    if (unit == nullptr)
    {
        // Only a broken build gets here: the unit's bus format and frame limit are constants.
        std::fprintf(stderr, "%s:%d: Q-51 could not be created: %s\n", __FILE__, __LINE__,
                     error.message.c_str());
        std::abort();
    }
    return new q51::Q51Processor(std::move(unit));
}
