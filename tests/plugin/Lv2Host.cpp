/*
 * Drives one LV2 instrument through lilv for tests. Lv2World loads the specifications and one
 * bundle, finds the plugin by URI and lists its presets. Lv2Instance instantiates that plugin with
 * the world's features, connects its ports by symbol and activates it. Each run packs the queued
 * MIDI and parameter events into the input atom sequence, runs the plugin in slices of at most
 * maxBlock frames, collects patch:Set reports from the output port, and gathers the audio.
 * saveState, stateText and restore pass plugin state through lilv.
 */
#include "Lv2Host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

namespace q51::test
{

// ---- World --------------------------------------------------------------------------------------

Lv2World::Lv2World(const std::string& bundlePath, const std::string& pluginUri)
{
    world_ = lilv_world_new();
    lilv_world_load_specifications(world_);
    lilv_world_load_plugin_classes(world_);
    std::string dir = bundlePath;
    // The bundle URI names a directory and needs the trailing slash; an empty path becomes "/".
    if (dir.empty() || dir.back() != '/') dir += '/';
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, dir.c_str());
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);

    LilvNode* uri = lilv_new_uri(world_, pluginUri.c_str());
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    // Thrown after the temporary node is freed, when the plugin URI is not among the loaded
    // plugins.
    if (plugin_ == nullptr) throw std::runtime_error("no plugin " + pluginUri + " in " + bundlePath);
}

Lv2World::~Lv2World()
{
    lilv_world_free(world_);
}

// Maps each related preset's URI to its rdfs:label; presets with no label are left out.
std::map<std::string, std::string> Lv2World::presets() const
{
    std::map<std::string, std::string> result;
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world_, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // Loads the preset's own data so that its label can be found.
        lilv_world_load_resource(world_, preset);
        LilvNodes* labels = lilv_world_find_nodes(world_, preset, label, nullptr);
        if (labels != nullptr && lilv_nodes_size(labels) > 0)
            result[lilv_node_as_uri(preset)] = lilv_node_as_string(lilv_nodes_get_first(labels));
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(related);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return result;
}

// ---- Instance -----------------------------------------------------------------------------------

namespace
{
// Looks up a port index by symbol and throws, naming the symbol, when the plugin has no such port.
std::uint32_t portIndex(const LilvPlugin* plugin, LilvWorld* world, const char* symbol)
{
    LilvNode* node = lilv_new_string(world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
    lilv_node_free(node);
    if (port == nullptr) throw std::runtime_error(std::string("no port ") + symbol);
    return lilv_port_get_index(plugin, port);
}
} // namespace

// Every port is connected before activation: two audio outputs into maxBlock-sized buffers, the
// atom in and out buffers, and the latency, freeWheeling and enabled control ports.
Lv2Instance::Lv2Instance(Lv2World& world) : world_(world)
{
    instance_ = lilv_plugin_instantiate(world.plugin(), Lv2World::sampleRate, world.features());
    // Throws before any buffer is sized or any port connected.
    if (instance_ == nullptr) throw std::runtime_error("the plugin did not instantiate");
    left_.resize(Lv2World::maxBlock);
    right_.resize(Lv2World::maxBlock);
    const auto* plugin = world.plugin();
    auto* w = world.world();
    inPort_ = portIndex(plugin, w, "in");
    outPort_ = portIndex(plugin, w, "out");
    lilv_instance_connect_port(instance_, portIndex(plugin, w, "audio_out_1"), left_.data());
    lilv_instance_connect_port(instance_, portIndex(plugin, w, "audio_out_2"), right_.data());
    lilv_instance_connect_port(instance_, inPort_, input_);
    lilv_instance_connect_port(instance_, outPort_, output_);
    lilv_instance_connect_port(instance_, portIndex(plugin, w, "latency"), &latency_);
    lilv_instance_connect_port(instance_, portIndex(plugin, w, "freeWheeling"), &freeWheeling_);
    lilv_instance_connect_port(instance_, portIndex(plugin, w, "enabled"), &enabled_);
    lilv_instance_activate(instance_);
}

Lv2Instance::~Lv2Instance()
{
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Queued until the next run; all three bytes are sent in one MIDI event.
void Lv2Instance::midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    Event e;
    e.bytes[0] = status;
    e.bytes[1] = data1;
    e.bytes[2] = data2;
    pending_.push_back(e);
}

// Queued as a patch:Set carrying the parameter's URID and a float value.
void Lv2Instance::setParameter(const std::string& parameterUri, float value)
{
    Event e;
    e.isMidi = false;
    e.property = world_.urid(parameterUri);
    e.value = value;
    pending_.push_back(e);
}

// Rebuilds the input buffer as one sequence holding every pending event, then clears the queue, so
// each event goes only to the first slice of a run.
void Lv2Instance::writeInput()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, world_.map());
    lv2_atom_forge_set_buffer(&forge, input_, sizeof(input_));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    for (const auto& e : pending_)
    {
        // Every event is stamped at frame 0 of the slice.
        lv2_atom_forge_frame_time(&forge, 0);
        if (e.isMidi)
        {
            lv2_atom_forge_atom(&forge, 3, world_.urid(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, e.bytes, 3);
        }
        else
        {
            LV2_Atom_Forge_Frame object;
            // patch:Set object with patch:property as a URID and patch:value as a float.
            lv2_atom_forge_object(&forge, &object, 0, world_.urid(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, world_.urid(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, e.property);
            lv2_atom_forge_key(&forge, world_.urid(LV2_PATCH__value));
            lv2_atom_forge_float(&forge, e.value);
            lv2_atom_forge_pop(&forge, &object);
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);
    pending_.clear();

    // The plugin may fill the whole output buffer.
    auto* out = reinterpret_cast<LV2_Atom*>(output_);
    // Before each run, the output header becomes a Chunk whose size is the buffer's free capacity,
    // which tells the plugin how much room it has.
    out->size = sizeof(output_) - sizeof(LV2_Atom);
    out->type = world_.urid(LV2_ATOM__Chunk);
}

void Lv2Instance::readOutput()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(output_);
    // If the plugin did not write a sequence, nothing is read.
    if (sequence->atom.type != world_.urid(LV2_ATOM__Sequence)) return;
    const auto set = world_.urid(LV2_PATCH__Set);
    const auto property = world_.urid(LV2_PATCH__property);
    const auto value = world_.urid(LV2_PATCH__value);
    LV2_ATOM_SEQUENCE_FOREACH(sequence, ev)
    {
        if (ev->body.type != world_.urid(LV2_ATOM__Object)) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        if (object->body.otype != set) continue;
        const LV2_Atom* p = nullptr;
        const LV2_Atom* v = nullptr;
        lv2_atom_object_get(object, property, &p, value, &v, 0);
        // Skips objects that lack a URID property or a float value.
        if (p == nullptr || v == nullptr || p->type != world_.urid(LV2_ATOM__URID) ||
            v->type != world_.urid(LV2_ATOM__Float))
            continue;
        const auto uri = world_.uri(reinterpret_cast<const LV2_Atom_URID*>(p)->body);
        // reported_ keeps the last value per parameter URI, and reportCounts_ counts every report
        // of it.
        reported_[uri] = reinterpret_cast<const LV2_Atom_Float*>(v)->body;
        ++reportCounts_[uri];
    }
}

// Splits frames into slices of at most maxBlock; for example, 2 × maxBlock + 10 frames take three
// runs. The result holds all left samples, then all right samples, 2 × frames in all.
std::vector<float> Lv2Instance::run(std::uint32_t frames)
{
    std::vector<float> l, r;
    l.reserve(frames);
    r.reserve(frames);
    while (frames > 0)
    {
        const std::uint32_t n = std::min<std::uint32_t>(frames, Lv2World::maxBlock);
        writeInput();
        // onRun brackets each lilv run, with true before it and false after it.
        if (onRun) onRun(true);
        lilv_instance_run(instance_, n);
        if (onRun) onRun(false);
        readOutput();
        // Only the first n samples of each channel buffer belong to this slice.
        l.insert(l.end(), left_.begin(), left_.begin() + n);
        r.insert(r.end(), right_.begin(), right_.begin() + n);
        frames -= n;
    }
    l.insert(l.end(), r.begin(), r.end());
    return l;
}

std::map<std::string, float> Lv2Instance::takeReportedValues()
{
    // A moved-from map is valid but unspecified, so clear() makes it empty for the next reports.
    auto result = std::move(reported_);
    reported_.clear();
    return result;
}

std::map<std::string, int> Lv2Instance::takeReportCounts()
{
    auto result = std::move(reportCounts_);
    reportCounts_.clear();
    return result;
}

// Port-value callback for saving state: enabled and freeWheeling are given as floats, and any
// other port returns null with size and type 0.
const void* Lv2Instance::portValue(const char* symbol, void* userData, std::uint32_t* size,
                                   std::uint32_t* type)
{
    auto* self = static_cast<Lv2Instance*>(userData);
    *size = sizeof(float);
    *type = self->world_.urid(LV2_ATOM__Float);
    if (std::strcmp(symbol, "enabled") == 0) return &self->enabled_;
    if (std::strcmp(symbol, "freeWheeling") == 0) return &self->freeWheeling_;
    *size = 0;
    *type = 0;
    return nullptr;
}

// Ignores every port value, so restoring changes no control port.
void Lv2Instance::setPortValue(const char*, void*, const void*, std::uint32_t, std::uint32_t) {}

LilvState* Lv2Instance::saveState()
{
    // Saves plain, portable state with no directories; the caller frees the returned LilvState.
    return lilv_state_new_from_instance(world_.plugin(), instance_, world_.map(), nullptr, nullptr, nullptr,
                                        nullptr, &portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                        world_.features());
}

std::string Lv2Instance::stateText(LilvState* state)
{
    // Serialises the state as Turtle under a fixed subject URI.
    char* text = lilv_state_to_string(world_.world(), world_.map(), world_.unmap(), state,
                                      "urn:q51:test-state", nullptr);
    // A null result becomes an empty string.
    std::string result = text != nullptr ? text : "";
    lilv_free(text);
    return result;
}

void Lv2Instance::restore(const LilvState* state)
{
    // Restores with flags 0, through the world's features.
    lilv_state_restore(state, instance_, &setPortValue, this, 0, world_.features());
}

} // namespace q51::test
