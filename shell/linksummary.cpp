/*
 * Turns a link summary into two short status texts: the source with an optional LOG mark, and the
 * fix with an optional age.
 */
#include "shell/linksummary.h"

#include <algorithm>
#include <cmath>

QString LinkSourceText(const CLinkSummary& summary)
{
    QString text;
    switch (summary.source) {
    case CLinkSummary::Serial: text = QStringLiteral("SER"); break;
    case CLinkSummary::Network: text = QStringLiteral("NET"); break;
    case CLinkSummary::Replay: {
        // The menu's speeds; a delay of its own (settings) is said by its nearest factor.
        const int delay = summary.replayDelay > 0 ? summary.replayDelay : 1;
        // A delay of 300 gives 3.33 and so x3; 5000 gives 0.2, which rounds to 0 and is raised to
        // x1.
        const long factor = std::lround(1000.0 / delay);
        text = QStringLiteral("RPL x") + QString::number(std::max(1L, factor));
        break;
    }
    case CLinkSummary::None:
    default: text = QStringLiteral("OFF"); break;
    }
    if (summary.logging) text += QStringLiteral(" LOG");
    return text;
}

QString LinkFixText(const CLinkSummary& summary, double ageSeconds)
{
    QString text;
    if (!summary.live)
        text = QStringLiteral("no fix");
    else if (summary.fixType == 2 || summary.fixType == 3)
        text = QString::number(summary.fixType) + QStringLiteral("D");
    else
        text = QStringLiteral("fix");
    // A negative, infinite or NaN age is left out. The test must come before the cast, which is
    // undefined for infinity and NaN.
    if (ageSeconds < 0.0 || !std::isfinite(ageSeconds)) return text;
    // Units are cut, not rounded: 59.9 gives 59s, 119 gives 1m and 7199 gives 1h.
    const long seconds = static_cast<long>(ageSeconds);
    QString age;
    if (seconds < 60)
        age = QString::number(seconds) + QStringLiteral("s");
    else if (seconds < 3600)
        age = QString::number(seconds / 60) + QStringLiteral("m");
    else
        age = QString::number(seconds / 3600) + QStringLiteral("h");
    return text + QStringLiteral(" ") + age;
}
