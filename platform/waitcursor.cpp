/*
 * Pushes the wait cursor onto Qt's override stack and pops it on destruction, so nested objects
 * pair up; without a GUI application or off its thread, nothing is pushed.
 */
#include "platform/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

bool CanShow()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

CWaitCursor::CWaitCursor()
{
    if (!CanShow()) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_bShown = true;
}

CWaitCursor::~CWaitCursor()
{
    if (m_bShown && CanShow()) QGuiApplication::restoreOverrideCursor();
}
