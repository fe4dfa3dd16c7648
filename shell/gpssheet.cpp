/*
 * Sets up a tab widget that filters its own key events: it swallows Enter and passes other keys to
 * one chosen page while that page is visible.
 */
#include "shell/gpssheet.h"

#include <QCoreApplication>
#include <QKeyEvent>

CGPSSheet::CGPSSheet(QWidget* parent) : QTabWidget(parent)
{
    setObjectName("sheet");
    setTabPosition(QTabWidget::South);
    setDocumentMode(true);
    setUsesScrollButtons(false);
    installEventFilter(this);
}

bool CGPSSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter would press a page's default button by accident.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
        if (m_pKeyPage && m_pKeyPage->isVisible() && watched != m_pKeyPage) {
            // The page gets a copy, press and release alike, with repeat state and count kept; the
            // original ends here whether or not the page uses the copy.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           static_cast<ushort>(key->count()));
            QCoreApplication::sendEvent(m_pKeyPage, &copy);
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
