#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

#include "platform/shorttext.h"

namespace platform {

namespace {

MessageHandler g_handler;
// Marks the boxes of ShowMessage among the windows.
constexpr const char* kShownMessage = "tervionShownMessage";

QMessageBox::Icon IconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::OK: break;
    }
    return QMessageBox::Ok;
}

int ResultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return ID_OK;
    case QMessageBox::Yes: return ID_YES;
    case QMessageBox::No: return ID_NO;
    default: return ID_CANCEL;
    }
}

} // namespace

int MessageBox(QWidget* parent, const QString& wholeText, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    // Messages carry outside text (a waypoint's name, a file's path): a megabyte of it would take
    // the box seconds to lay out.
    const QString text = ShownText(wholeText);
    if (g_handler) return g_handler(MessageRequest{text, ShownLine(caption), icon, buttons});
    // Without a widget application there is nowhere to show a box; closing it is the honest answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return ID_CANCEL;

    QMessageBox box(IconOf(icon), ShownLine(caption), text, ButtonsOf(buttons), parent);
    // A box without a caption carries the program's name, as the handheld's did.
    if (caption.isEmpty()) box.setWindowTitle(QApplication::applicationDisplayName());
    box.exec();
    return ResultOf(box.standardButton(box.clickedButton()));
}

void ShowMessage(QWidget* parent, const QString& wholeText, const QString& caption, MsgIcon icon)
{
    const QString text = ShownText(wholeText);
    const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : ShownLine(caption);
    if (g_handler) {
        g_handler(MessageRequest{text, ShownLine(caption), icon, MsgButtons::OK, false});
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;

    // A fix that comes and goes, a clock that keeps refusing: one box says it, not a pile of them.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<QMessageBox*>(widget);
        if (open && open->property(kShownMessage).toBool() && open->isVisible() && open->text() == text &&
            open->windowTitle() == title && open->parentWidget() == parent) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* box = new QMessageBox(IconOf(icon), title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty(kShownMessage, true);
    // Modal to its window, as the boxes of MessageBox are, but without a loop of its own.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    box->show();
}

void SetMessageHandler(MessageHandler handler) { g_handler = std::move(handler); }

} // namespace platform
