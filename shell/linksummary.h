// What the command bar says about the link in two short lines: the source (with the replay's
// speed) and logging, then the fix and how old the last one is.
#pragma once

#include <QString>

struct CLinkSummary {
    enum Source { None, Serial, Network, Replay };
    Source source = None;
    int replayDelay = 500; // ms before each GGA: 1000, 500, 250 are x1, x2, x4
    bool logging = false;
    bool live = false;     // the instruments show current values
    int fixType = 0;       // GSA: 2 for 2D, 3 for 3D, anything else without a dimension
    unsigned fixCount = 0; // changes with every fix, so that the bar can time the last one
};

// "RPL x2 LOG", "SER", "NET LOG", "OFF".
QString LinkSourceText(const CLinkSummary& summary);
// "3D 1s", "2D 15s", "fix 3m", "no fix 2h", "no fix" (never one); ageSeconds < 0: no fix yet.
QString LinkFixText(const CLinkSummary& summary, double ageSeconds);
