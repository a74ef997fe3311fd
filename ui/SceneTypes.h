#pragma once

/// The C++ types the scene imports: "ColorP" 1.0 with `ColorPalette`, "NoteData" 1.0 with
/// `NoteDataModel`, and "Settings" 1.0 with the singleton `SettingRanges`.
class SceneTypes
{
public:
    /// Registers the types once per process; later calls do nothing. The editor calls it
    /// before its application object exists; every program that builds the scene (tests,
    /// benchmarks) gets it again through MainWindow.
    static void registerAll();
};
