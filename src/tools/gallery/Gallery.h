#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/SynthController.h"

namespace q51::gallery
{

// What a page is built over: a real controller and engine in a scratch home, fresh for each page.
struct GalleryContext
{
    SynthController& controller;
    SynthEngine& engine;
};

// One picture: a component built for it, laid out at width × height points and painted at `scale`.
struct GalleryPage
{
    std::string name;
    int width = 0;
    int height = 0;
    std::function<std::unique_ptr<juce::Component>(GalleryContext&)> make;
    float scale = 2.0f;
};

// Registers pages at start-up; each area's file calls it from a namespace-scope constant:
//   const bool registered = addGalleryPages({{"name", 200, 100, [](GalleryContext& c) { ... }}});
bool addGalleryPages(std::vector<GalleryPage> pages);

const std::vector<GalleryPage>& galleryPages();

// A component that paints with a function: for pages that draw a kit piece directly.
std::unique_ptr<juce::Component>
paintedBy(std::function<void(juce::Graphics&, juce::Rectangle<float>)> paint);

} // namespace q51::gallery
