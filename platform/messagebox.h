// Modal message boxes, with a seam through which tests read and answer them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
// The answers, numbered as the handheld's message boxes numbered them.
enum MsgResult : int { ID_OK = 1, ID_CANCEL = 2, ID_YES = 6, ID_NO = 7 };

struct MessageRequest {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
};

// Shows the box and returns the button pressed. Escape or closing the box counts as Cancel; where
// there is none, as No (YesNo) or OK (OK alone). A long text is cut for showing (ShownText), and
// so is what the test handler is given.
int MessageBox(QWidget* parent, const QString& text, const QString& caption,
               MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None);

// Tests: every box goes to the handler instead of the screen; its answer is returned.
using MessageHandler = std::function<int(const MessageRequest&)>;
void SetMessageHandler(MessageHandler handler);

} // namespace platform
