// The program's command line: tervion [--settings FILE] [--data-dir DIR] [--scale N] [--fullscreen] [--demo]
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct CCommandLine {
    QString settingsFile;    // empty: the default store
    QString dataDir;         // empty: the default data folder
    int scale = 1;           // whole enlargement factor, 1..8
    bool fullScreen = false; // the window fills the screen (a kiosk in a car or on a boat)
    bool demo = false;       // replay the bundled trip with settings and data of its own

    // Parses the arguments after the program name; an error text on failure.
    static std::optional<CCommandLine> Parse(const QStringList& args, QString& error);
    static const char* Usage();
};
