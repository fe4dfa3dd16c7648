// A tool button's picture for night mode: the day icon drawn in the night scheme's red, its
// shape (alpha) kept, at whatever size and pixel ratio it is asked for.
#pragma once

#include <QIcon>

QIcon NightIcon(const QIcon& day);
