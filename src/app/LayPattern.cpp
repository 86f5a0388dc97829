#include "app/LayPattern.h"

#include "app/OstrelPatternFile.h"
#include "app/SynthController.h"

namespace q51
{

PatternLaying layPattern(SynthController& controller, std::span<const std::uint8_t> file, int transpose)
{
    const auto pattern = OstrelPatternFile::read(file);
    if (!pattern) return {PatternLaying::Outcome::notAPattern};
    return controller.layPattern(*pattern, transpose);
}

} // namespace q51
