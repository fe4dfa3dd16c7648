// Message boxes, modal or shown beside a running intake, with a seam through which tests read and
// answer them.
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
    // False for a box of ShowMessage: the caller goes on at once and never learns the answer.
    bool waits = true;
};

// Shows the box and returns the button pressed. Escape or closing the box counts as Cancel; where
// there is none, as No (YesNo) or OK (OK alone). A long text is cut for showing (ShownText), and
// so is what the test handler is given.
int MessageBox(QWidget* parent, const QString& text, const QString& caption,
               MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None);

// Shows a box with an OK button and returns at once; the box stays until it is answered. For what
// is raised while a received line is handled (an arrival, the clock): a modal loop there would
// hold the reader, freeze the window and let the receiver's bytes pile up until they are lost.
// The box is modal to parent's window only, and the same text and caption still open is brought
// to the front instead of stacked. Text and caption are cut as MessageBox cuts them.
void ShowMessage(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon = MsgIcon::None);

// Tests: every box goes to the handler instead of the screen; its answer is returned (and ignored
// for a box that does not wait).
using MessageHandler = std::function<int(const MessageRequest&)>;
void SetMessageHandler(MessageHandler handler);

} // namespace platform
