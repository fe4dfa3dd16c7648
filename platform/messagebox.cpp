#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace platform {

namespace {

MessageHandler g_handler;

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

int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    if (g_handler) return g_handler(MessageRequest{text, caption, icon, buttons});
    // Without a widget application there is nowhere to show a box; closing it is the honest answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return ID_CANCEL;

    QMessageBox box(IconOf(icon), caption, text, ButtonsOf(buttons), parent);
    // A box without a caption carries the program's name, as the handheld's did.
    if (caption.isEmpty()) box.setWindowTitle(QApplication::applicationDisplayName());
    box.exec();
    return ResultOf(box.standardButton(box.clickedButton()));
}

void SetMessageHandler(MessageHandler handler) { g_handler = std::move(handler); }

} // namespace platform
