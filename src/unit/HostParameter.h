#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace q51::host
{

class ParameterTree;

enum class ParameterUnit : std::uint8_t
{
    generic, // a plain number, here 0…1
    indexed, // a position among the value strings
};

// Flags as a host reads them; combine with |.
enum class ParameterFlags : std::uint32_t
{
    none = 0,
    readable = 1u << 30,
    writable = 1u << 31,
    canRamp = 1u << 25,
};
constexpr ParameterFlags operator|(ParameterFlags a, ParameterFlags b)
{
    return ParameterFlags(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool has(ParameterFlags set, ParameterFlags flag)
{
    return (std::uint32_t(set) & std::uint32_t(flag)) != 0;
}

// Who is setting a value. An audio-thread caller must not be made to wait, lock or allocate; the
// tree's observer is told so it can defer what it can't do there.
enum class CallerThread : std::uint8_t
{
    control, // host parameter thread, message thread, a worker
    audio,   // the host's real-time thread (automation during render)
};

// What a parameter is, fixed at creation.
struct ParameterInfo
{
    std::uint64_t address = 0;
    std::string identifier;
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    ParameterUnit unit = ParameterUnit::generic;
    ParameterFlags flags = ParameterFlags::readable | ParameterFlags::writable;
    std::vector<std::string> valueStrings; // indexed parameters: one per position
};

// One automatable parameter, owned by its tree. The value cache is atomic, so value() and
// setValue() may be called from any thread; what they run depends on the tree's callbacks.
class Parameter
{
public:
    Parameter(ParameterInfo info, const ParameterTree& tree);
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    std::uint64_t address() const { return info_.address; }
    const std::string& identifier() const { return info_.identifier; }
    const std::string& name() const { return info_.name; }
    float minimum() const { return info_.minimum; }
    float maximum() const { return info_.maximum; }
    ParameterUnit unit() const { return info_.unit; }
    ParameterFlags flags() const { return info_.flags; }
    const std::vector<std::string>& valueStrings() const { return info_.valueStrings; }

    // The tree's provider's answer when it has one, else the last value set.
    float value() const;
    // The last value set, by the host or by the unit, whatever the provider says.
    float lastSetValue() const { return cached_.load(std::memory_order_relaxed); }

    // Stores the value, calls the tree's observer, then (from control threads only) tells the
    // tree's host observers other than `originator`. A value that is not finite is ignored.
    void setValue(float value, const void* originator = nullptr, CallerThread caller = CallerThread::control);

    // The tree's string callback for `value` (or the current value when none is given).
    std::string string(std::optional<float> value = std::nullopt) const;

private:
    ParameterInfo info_;
    const ParameterTree& tree_;
    std::atomic<float> cached_{0.0f};
};

} // namespace q51::host
