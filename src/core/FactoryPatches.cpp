/*
 * Builds the list of shipped sounds once and answers category queries from it. makeFactoryPatches
 * starts each entry from a default Patch, sets its name, applies a lambda that overwrites only the
 * fields that differ, and appends it to the vector, recording name → category in the map.
 * factoryPatches keeps the result in a function-local static, so the build runs on the first call
 * only and every later call returns the same object. factoryPatchesInCategory walks the vector in
 * order and finds each patch's category by name, so the two containers have to agree on names.
 */
#include "core/FactoryPatches.h"

namespace q51
{

namespace
{

// Each factory sound is the default patch with its own name and the values that differ.
FactoryPatches makeFactoryPatches()
{
    FactoryPatches f;
    // `name` is taken by value and used twice: it is copied into p.name first and moved into the
    // map key last. That order matters, because a moved-from string has unspecified content.
    auto add = [&f](std::string name, std::string category, auto edit)
    {
        Patch p;
        p.name = name;
        // The edit runs after the name is set, so an edit that assigned p.name would rename the
        // patch in the vector but not in the map. `edit` is an auto parameter, so each distinct
        // lambda below instantiates its own call.
        edit(p);
        f.patches.push_back(std::move(p));
        // emplace never overwrites a key. If two add calls used the same name, both patches would
        // enter the vector but the map would keep the first category, and factoryPatchesInCategory
        // would file both under that category.
        f.categories.emplace(std::move(name), std::move(category));
    };

    // The order of these add calls is the order of `patches` and of every category list. For
    // example, moving ACID BASS above JUNO BASS swaps their places in the BASS list too. Fields
    // that are switches in ParamTable (dcoRange, pulseOn, sawOn, hpf, chorus, pwmSrc, vcaMode,
    // dlyOn) get whole position numbers; the rest get values in 0…1. The category strings are
    // matched exactly, so any spelling other than those in factoryCategories leaves the patch in
    // `patches` but out of every factoryCategories query.
    add("LUSH STRINGS", "PAD",
        [](Patch& p)
        {
            p.dcoSub = 0.2;
            p.vcfFreq = 0.5;
            p.vcfEnv = 0.15;
            p.envA = 0.5;
            p.envS = 0.85;
            p.envR = 0.6;
            p.vcaLevel = 1;
            p.chorus = 1;
        });
    add("JUNO BASS", "BASS",
        [](Patch& p)
        {
            p.dcoSub = 0.8;
            p.pulseOn = 1;
            p.hpf = 0;
            p.vcfFreq = 0.32;
            p.vcfRes = 0.2;
            p.vcfEnv = 0.45;
            p.vcfKybd = 0.3;
            p.envA = 0.02;
            p.envD = 0.42;
            p.envS = 0.25;
            p.envR = 0.15;
            p.vcaLevel = 0.69;
            p.chorus = 0;
            // Only JUNO BASS and ACID BASS set pattern, seqTempo and seqGate; every other entry
            // keeps the default patch's values for them. Each pattern has 16 entries.
            p.pattern =
                std::vector<std::int64_t>{36, -1, 36, 48, -1, 36, -1, 48, 36, -1, 36, 48, 43, -1, 46, -1};
            p.seqTempo = 0.44;
            p.seqGate = 0.5;
        });
    add("HOLLOW PAD", "PAD",
        [](Patch& p)
        {
            p.lfoRate = 0.3;
            p.dcoPwm = 0.6;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.vcfFreq = 0.48;
            p.envA = 0.6;
            p.envS = 0.9;
            p.envR = 0.7;
            p.vcaLevel = 0.42;
            p.chorus = 3;
        });
    add("SOFT BRASS", "LEAD",
        [](Patch& p)
        {
            p.dcoSub = 0.15;
            p.vcfFreq = 0.4;
            p.vcfEnv = 0.45;
            p.envA = 0.18;
            p.envD = 0.4;
            p.envS = 0.75;
            p.envR = 0.3;
            p.vcaLevel = 1;
            p.chorus = 0;
        });
    add("SPARKLE KEYS", "KEYS",
        [](Patch& p)
        {
            p.dcoSub = 0;
            p.dcoRange = 2;
            p.pulseOn = 1;
            p.vcfFreq = 0.6;
            p.vcfRes = 0.3;
            p.vcfEnv = 0.35;
            p.envA = 0.02;
            p.envD = 0.55;
            p.envS = 0.2;
            p.envR = 0.4;
            p.vcaLevel = 0.76;
        });
    add("PWM STRINGS", "PAD",
        [](Patch& p)
        {
            p.lfoRate = 0.35;
            p.dcoPwm = 0.55;
            p.dcoSub = 0.15;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.vcfFreq = 0.52;
            p.envA = 0.4;
            p.envS = 0.8;
            p.envR = 0.55;
            p.vcaLevel = 0.57;
            p.chorus = 1;
        });
    add("FUNK ORGAN", "KEYS",
        [](Patch& p)
        {
            p.dcoSub = 0.6;
            p.pulseOn = 1;
            p.hpf = 0;
            p.vcfFreq = 0.7;
            p.vcfEnv = 0;
            p.envR = 0.1;
            // FUNK ORGAN is the only entry that sets vcaMode; all the others keep the default
            // value.
            p.vcaMode = 1;
            p.vcaLevel = 0.08;
        });
    add("RES LEAD", "LEAD",
        [](Patch& p)
        {
            p.lfoRate = 0.55;
            p.lfoDelay = 0.45;
            p.dcoLfo = 0.12;
            p.dcoSub = 0.2;
            p.vcfFreq = 0.35;
            p.vcfRes = 0.65;
            p.vcfEnv = 0.5;
            p.envA = 0.02;
            p.envS = 0.4;
            p.envR = 0.25;
            p.vcaLevel = 1;
            p.chorus = 0;
        });
    add("DREAM DRONE", "PAD",
        [](Patch& p)
        {
            p.lfoRate = 0.2;
            p.dcoPwm = 0.4;
            p.dcoSub = 0.5;
            p.dcoRange = 0;
            p.pulseOn = 1;
            p.vcfFreq = 0.3;
            p.vcfLfo = 0.35;
            p.envA = 0.8;
            p.envS = 0.95;
            p.envR = 0.8;
            p.vcaLevel = 0.35;
            p.chorus = 3;
        });
    add("VELVET CHOIR", "PAD",
        [](Patch& p)
        {
            p.lfoRate = 0.3;
            p.dcoPwm = 0.5;
            p.dcoSub = 0;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.hpf = 2;
            p.vcfFreq = 0.45;
            p.envA = 0.55;
            p.envS = 0.85;
            p.envR = 0.6;
            p.vcaLevel = 0.97;
            p.chorus = 3;
        });
    add("TIDE SWEEP PAD", "PAD",
        [](Patch& p)
        {
            p.dcoPwm = 0.3;
            p.dcoSub = 0.25;
            p.pulseOn = 1;
            p.vcfFreq = 0.28;
            p.vcfRes = 0.35;
            p.vcfEnv = 0.55;
            p.envA = 0.7;
            p.envD = 0.85;
            p.envS = 0.6;
            p.envR = 0.75;
            p.vcaLevel = 0.3;
            p.chorus = 1;
        });
    add("PLASTIC BELLS", "KEYS",
        [](Patch& p)
        {
            p.dcoPwm = 0.7;
            p.dcoSub = 0;
            p.dcoRange = 2;
            // pwmSrc is set in PLASTIC BELLS, PIANO, RUBBER BASS and GLASS LEAD only.
            p.pwmSrc = 1;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.hpf = 2;
            p.vcfRes = 0.45;
            p.vcfEnv = 0.4;
            p.envA = 0.02;
            p.envD = 0.7;
            p.envS = 0.1;
            p.envR = 0.6;
            p.vcaLevel = 1;
        });
    add("PIANO", "KEYS",
        [](Patch& p)
        {
            p.dcoSub = 0.1;
            p.pwmSrc = 1;
            p.pulseOn = 1;
            p.vcfFreq = 0.5;
            p.vcfRes = 0.1;
            p.vcfEnv = 0.35;
            p.vcfKybd = 0.8;
            p.envA = 0.02;
            p.envD = 0.6;
            p.envS = 0.3;
            p.envR = 0.3;
            p.vcaLevel = 0.67;
            p.chorus = 0;
        });
    add("RUBBER BASS", "BASS",
        [](Patch& p)
        {
            p.dcoPwm = 0.5;
            p.dcoSub = 0.6;
            p.pwmSrc = 1;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.hpf = 0;
            p.vcfFreq = 0.38;
            p.vcfRes = 0.3;
            p.vcfEnv = 0.5;
            p.vcfKybd = 0.5;
            p.envA = 0.02;
            p.envD = 0.35;
            p.envS = 0.15;
            p.envR = 0.12;
            p.vcaLevel = 1;
            p.chorus = 0;
        });
    add("SUB BASS", "BASS",
        [](Patch& p)
        {
            p.dcoSub = 1;
            p.dcoRange = 0;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.hpf = 0;
            p.vcfFreq = 0.3;
            p.vcfRes = 0;
            p.vcfEnv = 0.2;
            p.vcfKybd = 0.4;
            p.envA = 0.02;
            p.envD = 0.6;
            p.envS = 0.6;
            p.envR = 0.2;
            p.vcaLevel = 0.22;
            p.chorus = 0;
        });
    add("ACID BASS", "BASS",
        [](Patch& p)
        {
            p.hpf = 0;
            p.vcfFreq = 0.25;
            p.vcfRes = 0.75;
            p.vcfEnv = 0.6;
            p.vcfKybd = 0.4;
            p.envA = 0.02;
            p.envD = 0.3;
            p.envS = 0.1;
            p.envR = 0.1;
            p.vcaLevel = 1;
            p.chorus = 0;
            p.pattern =
                std::vector<std::int64_t>{36, 36, 48, 36, -1, 36, 51, 36, 36, -1, 48, 36, 39, 39, -1, 46};
            p.seqTempo = 0.5;
            p.seqGate = 0.35;
        });
    add("PWM LEAD", "LEAD",
        [](Patch& p)
        {
            p.lfoRate = 0.45;
            p.dcoPwm = 0.65;
            p.dcoSub = 0.2;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.vcfRes = 0.2;
            p.vcfEnv = 0.3;
            p.vcfKybd = 0.7;
            p.envA = 0.05;
            p.envD = 0.45;
            p.envS = 0.6;
            p.envR = 0.3;
            p.vcaLevel = 0.61;
            p.chorus = 1;
            // PWM LEAD and GLASS LEAD are the only entries that set any of the dly fields; every
            // other sound keeps the default delay settings.
            p.dlyOn = 1;
            p.dlyTime = 0.4;
            p.dlyFeedback = 0.35;
            p.dlyLevel = 0.3;
        });
    add("GLASS LEAD", "LEAD",
        [](Patch& p)
        {
            p.dcoPwm = 0.3;
            p.dcoSub = 0;
            p.dcoRange = 2;
            p.pwmSrc = 1;
            p.pulseOn = 1;
            p.sawOn = 0;
            p.hpf = 2;
            p.vcfFreq = 0.65;
            p.vcfRes = 0.45;
            p.vcfEnv = 0.3;
            p.vcfKybd = 0.8;
            p.envA = 0.02;
            p.envS = 0.35;
            p.envR = 0.4;
            p.vcaLevel = 1;
            p.dlyOn = 1;
            p.dlyTime = 0.3;
            p.dlyFeedback = 0.3;
            p.dlyLevel = 0.35;
        });
    // 18 entries: 4 BASS, 4 LEAD, 6 PAD and 4 KEYS.
    return f;
}

} // namespace

const FactoryPatches& factoryPatches()
{
    // The language guarantees that a function-local static is initialised exactly once, even when
    // the first calls race on several threads. The returned reference stays valid for the rest of
    // the program.
    static const FactoryPatches table = makeFactoryPatches();
    return table;
}

// Returns copies, so callers may change them freely. The comparison is exact and case-sensitive:
// "pad" or an unknown name yields an empty vector.
std::vector<Patch> factoryPatchesInCategory(std::string_view category)
{
    const FactoryPatches& f = factoryPatches();
    std::vector<Patch> result;
    for (const Patch& p : f.patches)
    {
        // A patch whose name has no map entry is skipped rather than treated as an error.
        const auto it = f.categories.find(p.name);
        if (it != f.categories.end() && it->second == category) result.push_back(p);
    }
    return result;
}

} // namespace q51
