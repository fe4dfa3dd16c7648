/*
 * Binds key sequences to lambdas through AddKeys, which makes one QShortcut for each action. Quit
 * and the zooms go through the frame's RunCommand, the page keys act on the sheet directly, and
 * the menu keys look up their button only when pressed. The lambdas hold the frame by reference,
 * which works because the shortcuts are its children and go with it.
 */
#include "shell/windowkeys.h"

#include <QKeySequence>
#include <QList>
#include <QShortcut>
#include <QToolButton>
#include <functional>

#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/mainframe.h"

namespace {

void AddKeys(CMainFrame& frame, const QList<QKeySequence>& keys, const std::function<void()>& action)
{
    auto* shortcut = new QShortcut(&frame);
    shortcut->setKeys(keys);
    // The window's own: a dialog above it keeps its keys.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &frame, action);
}

void ShowPage(CMainFrame& frame, int step)
{
    CGPSSheet& sheet = frame.View().Sheet();
    const int count = sheet.count();
    // Adding count keeps the dividend from going negative: of 4 pages, step -1 from page 0 gives
    // (0 - 1 + 4) % 4 = 3. An empty sheet would divide by zero.
    if (count != 0) sheet.setCurrentIndex((sheet.currentIndex() + step + count) % count);
}

} // namespace

void InstallWindowKeys(CMainFrame& frame)
{
    AddKeys(frame, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [&frame] { frame.RunCommand(cmd::Quit); });

    AddKeys(frame, {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [&frame] { ShowPage(frame, 1); });
    // Qt reports Tab with Shift held as Key_Backtab, so Key_Tab would not match here.
    AddKeys(frame,
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_Backtab)},
            [&frame] { ShowPage(frame, -1); });
    // page is captured by value, since the loop variable is gone when the key is pressed.
    for (int page = 0; page < 4; ++page)
        AddKeys(frame, {QKeySequence(Qt::CTRL | (Qt::Key_1 + page))}, [&frame, page] {
            CGPSSheet& sheet = frame.View().Sheet();
            if (page < sheet.count()) sheet.setCurrentIndex(page);
        });

    const std::pair<Qt::Key, const char*> menus[] = {
        {Qt::Key_G, "GPS"}, {Qt::Key_L, "Log"}, {Qt::Key_N, "Nav"}, {Qt::Key_T, "Tools"}};
    for (auto [key, caption] : menus)
        AddKeys(frame, {QKeySequence(Qt::ALT | key)}, [&frame, caption = QString::fromLatin1(caption)] {
            // Opened from its button, where a tap opens it too.
            if (auto* button = frame.CommandBar().findChild<QToolButton*>("button" + caption))
                button->showMenu();
        });

    // "+" is Shift+= on many keyboards, and the keypad has its own.
    AddKeys(frame,
            {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
             QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
            [&frame] { frame.RunCommand(cmd::ZoomIn); });
    AddKeys(frame, {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
            [&frame] { frame.RunCommand(cmd::ZoomOut); });

    AddKeys(frame, {QKeySequence(Qt::Key_F11)}, [&frame] { frame.SetFullScreen(!frame.isFullScreen()); });
}
