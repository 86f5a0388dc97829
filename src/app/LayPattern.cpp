#include "app/LayPattern.h"

#include <algorithm>
#include <vector>

#include "app/OstrelPatternFile.h"
#include "app/SynthController.h"

namespace q51
{

std::optional<std::string> layPattern(SynthController& controller, std::span<const std::uint8_t> file,
                                      int transpose)
{
    const auto pattern = OstrelPatternFile::read(file);
    if (!pattern || pattern->notes.empty()) return std::nullopt;

    auto& store = controller.patterns();
    store.refresh(); // another instance may have filled a slot since
    constexpr int part = SynthController::part;
    int slot = 0;
    while (slot < PatternStore::slotCount && store.hasEvents(part, slot))
        ++slot;
    if (slot == PatternStore::slotCount) return std::nullopt;

    std::vector<PatternEvent> events;
    events.reserve(pattern->notes.size());
    for (const auto& note : pattern->notes)
        events.push_back({note.step, std::clamp<std::int64_t>(note.key + transpose, 0, 127),
                          static_cast<float>(note.velocity) / 127.0f, note.length});

    const auto key = PatternStore::slotKey(part, slot);
    store.patterns[key] = std::move(events);
    store.patternBars[key] = std::clamp<std::int64_t>(pattern->bars, 1, PatternStore::maxBars);
    store.changed();
    store.save();
    store.setCurrentSlot(slot, part);
    controller.pushPatternToEngine();
    return "P" + std::to_string(slot + 1);
}

} // namespace q51
