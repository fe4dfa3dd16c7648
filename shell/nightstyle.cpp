/*
 * Switches the whole application between the day and the night palette. Apply saves the day
 * palette on the way into night and puts it back on the way out, tints the map to match, and then
 * tells listeners through Switched. The destructor restores the day palette if night is still on.
 */
#include "shell/nightstyle.h"

#include <QApplication>

#include "maps/mapview.h"
#include "shell/childview.h"

namespace {

// A widget with its own style sheet keeps the palette it was polished with: polished again.
void Repolish()
{
    // Setting the same sheet again makes Qt work out the widget's style anew, now from the current
    // palette.
    for (QWidget* widget : QApplication::allWidgets())
        if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
}

} // namespace

CNightStyle::CNightStyle(CChildView& view) : QObject(&view), m_view(view) {}

// Makes no call on m_view: this object is its child, and may be deleted when the view's own part
// is already gone.
CNightStyle::~CNightStyle()
{
    // The palette is the application's: the next window starts by day.
    if (m_bOn) {
        QApplication::setPalette(m_dayPalette);
        Repolish();
    }
}

void CNightStyle::Apply(bool on)
{
    // Needed for more than speed: a second Apply(true) would save the night palette as the day
    // one, and the day colours would be lost.
    if (on == m_bOn) return;
    m_bOn = on;
    if (on) {
        m_dayPalette = QApplication::palette();
        // The application's palette, so that dialogs opened later are dark as well.
        QApplication::setPalette(NightPalette());
        m_view.Map().SetNightTint(true);
    } else {
        QApplication::setPalette(m_dayPalette);
        m_view.Map().SetNightTint(false);
    }
    // Has to follow setPalette, or the style sheets would be worked out from the old colours.
    Repolish();
    emit Switched(on);
}

QPalette CNightStyle::NightPalette()
{
    const QColor black(0, 0, 0);
    const QColor window(0x14, 0x02, 0x00);
    const QColor button(0x28, 0x04, 0x00);
    const QColor text(0xc8, 0x24, 0x10);
    const QColor dim(0x8c, 0x1c, 0x0c);
    // Qt derives a full set of roles from these two colours; the calls below then replace those
    // that matter by name.
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, black);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Button, button);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::BrightText, QPalette::ToolTipText, QPalette::PlaceholderText})
        palette.setColor(role, text);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::Highlight, QColor(0x58, 0x0c, 0x04));
    palette.setColor(QPalette::HighlightedText, QColor(0xf0, 0x40, 0x20));
    palette.setColor(QPalette::Light, QColor(0x40, 0x08, 0x02));
    palette.setColor(QPalette::Midlight, QColor(0x34, 0x06, 0x02));
    palette.setColor(QPalette::Mid, QColor(0x20, 0x04, 0x00));
    palette.setColor(QPalette::Dark, QColor(0x0c, 0x01, 0x00));
    palette.setColor(QPalette::Shadow, black);
    palette.setColor(QPalette::Link, text);
    // Must stay after the loop above: setColor without a group writes every colour group, the
    // disabled one included, and would overwrite dim. Disabled text so has a red of 140 instead of
    // 200.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dim);
    return palette;
}
