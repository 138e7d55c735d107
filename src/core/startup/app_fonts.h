#pragma once

// Registers the bundled fonts (Lexend and JetBrainsMono, one static file per weight) and makes
// Lexend the default.
class AppFonts
{
public:
    static void load();
};
