// Writes the LV2 bundle's Turtle files after the plugin is linked, in place of JUCE's own helper:
// it asks the plugin to describe itself (JUCE's "turtle recall" extension), then mends what this
// JUCE version writes wrongly, so that the bundle validates against the LV2 schemas:
// - a switch's scale points carry normalised values although its range is its positions;
// - parameters carry lv2:portProperty, which belongs to ports only;
// - the plugin lacks doap:Project for its maintainer and release;
// - the UI lists a feature as extension data and extension data as a feature;
// - the presets use a program property that is defined nowhere.
// The plugin runs with Q51_HOME pointed into the build tree so a build never touches the user's
// own settings.
//
// Usage: juce_lv2_helper <path of the bundle's shared library>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

extern "C"
{
    // The head of LV2's descriptor, enough to reach extension_data.
    struct Descriptor
    {
        const void* unused[7];
        const void* (*extension_data)(const char* uri);
    };
}

struct RecallFeature
{
    int (*doRecall)(const char*);
};

using Lines = std::vector<std::string>;

Lines readLines(const std::filesystem::path& path)
{
    Lines lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool writeLines(const std::filesystem::path& path, const Lines& lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const auto& line : lines)
        out << line << '\n';
    return bool(out);
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.rfind(prefix, 0) == 0;
}
bool contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

// The leading whitespace of a line, and the rest.
std::string indentOf(const std::string& line)
{
    return line.substr(0, line.find_first_not_of(" \t"));
}

Lines tidyDsp(const Lines& in)
{
    Lines out;
    int scalePoint = -1; // index of the next scale point in the current parameter, -1 outside one
    for (const auto& line : in)
    {
        if (!line.empty() && line[0] != '\t' && line[0] != ' ') scalePoint = -1; // a new subject
        if (contains(line, "a lv2:Parameter")) scalePoint = 0;
        // JUCE writes it between the range and the scale points, never last.
        if (scalePoint >= 0 && contains(line, "lv2:portProperty")) continue;
        if (scalePoint >= 0 && contains(line, "rdf:value"))
        {
            out.push_back(indentOf(line) + "rdf:value " + std::to_string(scalePoint++) + " ;");
            continue;
        }
        if (contains(line, "a lv2:InstrumentPlugin ;"))
        {
            out.push_back(indentOf(line) + "a lv2:InstrumentPlugin , doap:Project ;");
            continue;
        }
        if (contains(line, "foaf:mbox <>")) continue; // no address to give
        out.push_back(line);
    }
    return out;
}

Lines tidyUi(const Lines& in)
{
    Lines out;
    std::string predicate;
    bool movedNoUserResize = false;
    for (const auto& line : in)
    {
        const auto trimmed = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
        if (indentOf(line) == "\t") // predicates sit one tab in, their objects two
            predicate = trimmed;
        if (predicate == "lv2:extensionData" && startsWith(trimmed, "ui:noUserResize"))
        {
            movedNoUserResize = true;
            continue;
        }
        if (predicate == "lv2:optionalFeature" && startsWith(trimmed, "opts:interface")) continue;
        out.push_back(line);
        if (trimmed == "lv2:optionalFeature" && movedNoUserResize)
            out.push_back(indentOf(line) + "\tui:noUserResize ,");
    }
    return out;
}

Lines tidyManifest(Lines lines, const std::string& pluginUri)
{
    lines.insert(lines.begin(), "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .");
    lines.push_back("<" + pluginUri + ":Program>");
    lines.push_back("\ta rdf:Property ;");
    lines.push_back("\trdfs:label \"factory preset number\" ;");
    lines.push_back("\trdfs:range xsd:int .");
    lines.push_back("");
    return lines;
}

// The plugin's URI: the subject that is "a lv2:Plugin" in the manifest.
std::string pluginUriOf(const Lines& manifest)
{
    for (std::size_t i = 0; i + 1 < manifest.size(); ++i)
        if (startsWith(manifest[i], "<") && contains(manifest[i + 1], "a lv2:Plugin"))
            return manifest[i].substr(1, manifest[i].find('>') - 1);
    return {};
}

int recall(const char* library)
{
    void* handle = dlopen(library, RTLD_LAZY);
    if (handle == nullptr)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using GetDescriptor = const Descriptor* (*)(std::uint32_t);
    auto getDescriptor = reinterpret_cast<GetDescriptor>(dlsym(handle, "lv2_descriptor"));
    const Descriptor* descriptor = getDescriptor != nullptr ? getDescriptor(0) : nullptr;
    const auto* feature = descriptor != nullptr && descriptor->extension_data != nullptr
                              ? static_cast<const RecallFeature*>(descriptor->extension_data(
                                    "https://lv2-extensions.juce.com/turtle_recall"))
                              : nullptr;
    if (feature == nullptr || feature->doRecall == nullptr)
    {
        std::fprintf(stderr, "%s does not describe itself\n", library);
        return 1;
    }
    return feature->doRecall(library);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <bundle library>\n", argv[0]);
        return 1;
    }
    std::filesystem::create_directories(Q51_HELPER_HOME);
    setenv("Q51_HOME", Q51_HELPER_HOME, 1);

    if (const int status = recall(argv[1]); status != 0) return status;

    const auto bundle = std::filesystem::path(argv[1]).parent_path();
    const auto manifest = readLines(bundle / "manifest.ttl");
    const auto uri = pluginUriOf(manifest);
    if (uri.empty())
    {
        std::fprintf(stderr, "no plugin in %s\n", (bundle / "manifest.ttl").c_str());
        return 1;
    }
    bool ok = writeLines(bundle / "manifest.ttl", tidyManifest(manifest, uri));
    ok = writeLines(bundle / "dsp.ttl", tidyDsp(readLines(bundle / "dsp.ttl"))) && ok;
    if (std::filesystem::exists(bundle / "ui.ttl"))
        ok = writeLines(bundle / "ui.ttl", tidyUi(readLines(bundle / "ui.ttl"))) && ok;
    return ok ? 0 : 1;
}
