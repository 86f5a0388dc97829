#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace q51
{

// One pattern memory: the step notes (-1 a rest), normalised tempo and gate fraction.
// JSON {"steps": [..], "tempo": n, "gate": n}; all three written and required, other keys ignored.
// A plain value.
struct SavedPattern
{
    std::vector<std::int64_t> steps;
    double tempo = 0.4;
    double gate = 0.5;

    // nullopt when tempo or gate is not finite.
    std::optional<nlohmann::json> toJSON() const;
    std::optional<std::string> encode() const;

    static std::optional<SavedPattern> fromJSON(const nlohmann::json& object);
    static std::optional<SavedPattern> decode(std::string_view bytes);

    bool operator==(const SavedPattern&) const = default;
};

} // namespace q51
