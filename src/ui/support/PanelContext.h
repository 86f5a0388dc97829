#pragma once

namespace q51
{
class MainThread;
class SettingsSuite;
class SynthController;

// What the panel's views are built over: the controller they read and write, the main thread
// whose timers and clock they use (long presses, delayed flashes), and this program's standard
// settings suite for view settings such as the library's folded groups. All outlive the views.
struct PanelContext
{
    SynthController& synth;
    MainThread& main;
    SettingsSuite& settings;
};

} // namespace q51
