// Night mode for what the instruments do not draw themselves: the tab bar, the command bar, the
// Data page and every dialog take a dark red palette, and the Map page is tinted dark red, so
// that nothing in the window dazzles a driver at night. The day palette comes back when it is
// switched off or when the window goes.
#pragma once

#include <QObject>
#include <QPalette>

class CChildView;

class CNightStyle : public QObject {
    Q_OBJECT
public:
    // A child of view, which it tints.
    explicit CNightStyle(CChildView& view);
    ~CNightStyle() override;

    void Apply(bool on);
    bool IsOn() const { return m_bOn; }

    // Red on black, dim enough for eyes adapted to the dark.
    static QPalette NightPalette();

signals:
    // For what draws pictures of its own outside the pages (the command bar's icons).
    void Switched(bool on);

private:
    CChildView& m_view;
    QPalette m_dayPalette;
    bool m_bOn = false;
};
