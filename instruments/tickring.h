// Which kind of tick a ring draws at each step: a major tick every `divisions` ticks, a middle tick
// at the halves (or at the thirds when the division count is divisible by three), minor otherwise.
#pragma once

enum class TickKind { Major, Middle, Minor };

// The step of the middle ticks: divisions / 2, or divisions / 3 when divisions is divisible by 3.
inline int MiddleTickStep(int divisions) { return divisions % 3 != 0 ? divisions / 2 : divisions / 3; }

// Defined for every division count: 0 (or a middle step of 0) names no major or middle tick.
inline TickKind ClassifyTick(int i, int divisions)
{
    if (divisions != 0 && i % divisions == 0) return TickKind::Major;
    const int step = MiddleTickStep(divisions);
    if (step != 0 && i % step == 0) return TickKind::Middle;
    return TickKind::Minor;
}
