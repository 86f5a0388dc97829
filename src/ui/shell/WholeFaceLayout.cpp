#include "ui/shell/WholeFaceLayout.h"

#include <algorithm>

namespace q51::wholeface
{

namespace
{

double portraitKeyboard(double height)
{
    return std::min(0.23 * height, 300.0);
}

} // namespace

double portraitFaderHeight(double height)
{
    const double room = height - 120.0 - portraitKeyboard(height);
    const double aside = room > 720.0 ? 190.0 : 140.0;
    return std::min(std::max(0.5 * (room - aside - 212.0) - 72.0, 64.0), 210.0);
}

Geometry geometry(double width, double height, bool patternEditorOpen, bool patternExpanded, bool typeKeys,
                  bool isPlugin)
{
    Geometry g;
    g.landscape = width > height;
    if (g.landscape)
    {
        g.faderHeight = landscapeFaderHeight;
        g.upright = false;
        g.keyCount = 61;
        g.baseOffset = -12;
        // A plugin's host owns the computer keyboard.
        g.typing = typeKeys && !isPlugin;
        g.keyboardHeight = 104.0;
        return g;
    }
    g.faderHeight = portraitFaderHeight(height);
    g.upright = true;
    // Without its screen the upright panel is two fader rows and the rows below them.
    g.framedPanelHeight = patternExpanded ? 2.0 * g.faderHeight + 350.0 : 0.0;
    g.keyCount = 13;
    g.baseOffset = 0;
    g.typing = false;
    g.keyboardHeight = patternEditorOpen ? 200.0 : portraitKeyboard(height);
    return g;
}

} // namespace q51::wholeface
