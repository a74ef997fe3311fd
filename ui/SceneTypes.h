#pragma once

/// The C++ item types the scene imports: "ColorP" 1.0 with `ColorPalette`, and "NoteData"
/// 1.0 with `NoteDataModel`.
class SceneTypes
{
public:
    /// Registers the types once per process; later calls do nothing. The editor calls it
    /// before its application object exists; every program that builds the scene (tests,
    /// benchmarks) gets it again through MainWindow.
    static void registerAll();
};
