#pragma once

namespace q51::wholeface
{

// The whole face's arithmetic: from its geometry and the controller's state, the arrangement
// (landscape when wider than high), the front panel's fader height and the keyboard's keys.
// Pure functions; sizes in points.

constexpr double headerTop = 10.0;
constexpr double headerHeight = 34.0;
constexpr double headerSide = 12.0;
constexpr double side = 8.0;     // the front panel, pattern bar and keyboard, left and right
constexpr double gapAbove = 6.0; // above the front panel, the pattern bar and the keyboard
constexpr double keyboardBottom = 8.0;
constexpr double landscapeFaderHeight = 118.0;

struct Geometry
{
    bool landscape = true;
    double faderHeight = landscapeFaderHeight; // the front panel's faderH
    bool upright = false;
    double framedPanelHeight = 0.0; // the upright panel's height while the pattern is expanded, else 0
    int keyCount = 61;
    int baseOffset = -12;
    bool typing = false;
    double keyboardHeight = 104.0;
};

// The portrait front panel's fader height for a geometry height H.
double portraitFaderHeight(double height);

Geometry geometry(double width, double height, bool patternEditorOpen, bool patternExpanded, bool typeKeys,
                  bool isPlugin);

} // namespace q51::wholeface
