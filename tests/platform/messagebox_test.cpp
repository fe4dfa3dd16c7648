// Message boxes and file dialogs: the seams that tests answer, and the real Qt boxes behind them
// (answered from a timer on the offscreen screen, so nobody has to be there).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/shorttext.h"
#include "support/seams.h"

namespace {

using platform::MsgButtons;
using platform::MsgIcon;

// Runs handle on the modal window the code under test is about to show.
void WhenModal(const std::function<void(QWidget*)>& handle)
{
    // A zero-delay timer fires only when an event loop runs, so this must be queued before the
    // blocking call; the handler then runs inside the loop of the box itself. The handler has to
    // close the window, or that call never returns. A failed ASSERT here leaves only the lambda,
    // not the test.
    QTimer::singleShot(0, qApp, [handle] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        handle(modal);
    });
}

// Each call takes the next queued answer, and a call that finds the queue empty gets the first
// button of its set. Both paths record the request, in the order of the calls.
TEST(MessageBox, SeamRecordsRequestsAndAnswersFromTheQueue)
{
    // Two answers for four calls: the first two get ID_NO and ID_CANCEL, the third falls back to
    // ID_YES and the fourth to ID_OK.
    Seams().answers = {platform::ID_NO, platform::ID_CANCEL};
    EXPECT_EQ(platform::MessageBox(nullptr, "Save changes?", "Waypoints", MsgButtons::YesNoCancel, MsgIcon::Question),
              platform::ID_NO);
    EXPECT_EQ(platform::MessageBox(nullptr, "Retry?", "ERROR", MsgButtons::OKCancel), platform::ID_CANCEL);
    // The queue is used up: the first button.
    EXPECT_EQ(platform::MessageBox(nullptr, "Sure?", "", MsgButtons::YesNo), platform::ID_YES);
    EXPECT_EQ(platform::MessageBox(nullptr, "Failed to open COM Port.", "ERROR", MsgButtons::OK, MsgIcon::Error),
              platform::ID_OK);

    // An ASSERT, because the indexing below would read past the end if a request had not been
    // recorded.
    ASSERT_EQ(Seams().messages.size(), 4u);
    const platform::MessageRequest& first = Seams().messages[0];
    EXPECT_EQ(first.text, "Save changes?");
    EXPECT_EQ(first.caption, "Waypoints");
    EXPECT_EQ(first.icon, MsgIcon::Question);
    EXPECT_EQ(first.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(Seams().messages[3].icon, MsgIcon::Error);
    EXPECT_EQ(Seams().MessageTexts(),
              (QStringList{"Save changes?", "Retry?", "Sure?", "Failed to open COM Port."}));
    // No widget exists at all, not even a hidden one: the seam answered without a box being built.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(MessageBox, RealBoxShowsCaptionIconAndButtonsAndReportsThePress)
{
    // With no handler set, MessageBox goes past the recording seam and shows a real QMessageBox,
    // so each call from here on needs WhenModal queued before it.
    platform::SetMessageHandler(nullptr);

    // One row holds what is asked for, what the box must then show, and the result expected for
    // one way of closing it.
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon shownIcon;
        QMessageBox::StandardButton press; // NoButton: Escape
        int result;
    };
    // The Escape rows fix which button stands for backing out: Cancel where there is one, No in a
    // Yes/No box, and OK when it is the only button. Escape in the YesNo row must therefore give
    // ID_NO, never ID_YES.
    const Case cases[] = {
        {MsgButtons::OK, MsgIcon::Error, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, platform::ID_OK},
        {MsgButtons::OK, MsgIcon::None, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton, platform::ID_OK},
        {MsgButtons::YesNo, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::NoButton, platform::ID_NO},
        {MsgButtons::OKCancel, MsgIcon::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
         QMessageBox::Cancel, platform::ID_CANCEL},
        {MsgButtons::OKCancel, MsgIcon::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
         QMessageBox::NoButton, platform::ID_CANCEL},
        {MsgButtons::YesNo, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::Yes, platform::ID_YES},
        {MsgButtons::YesNoCancel, MsgIcon::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::No, platform::ID_NO},
        {MsgButtons::YesNoCancel, MsgIcon::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::NoButton, platform::ID_CANCEL},
    };
    for (const Case& c : cases) {
        // All rows share the same check lines, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << int(c.buttons) << " press " << int(c.press));
        QString title, text;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // The box is read before it is answered, since it cannot be inspected once MessageBox has
        // returned. Capturing the locals by reference works because the handler runs within that
        // call, while they are still alive.
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            shown = box->standardButtons();
            shownIcon = box->icon();
            if (c.press == QMessageBox::NoButton) {
                // Sent straight to the box, the key press is handled at once and does not depend
                // on which window has the keyboard focus.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            } else
                box->button(c.press)->click();
        });
        // Blocks until the handler above has pressed something. If the handler never reached the
        // box, title and text would still be empty and the checks below would fail.
        EXPECT_EQ(platform::MessageBox(nullptr, "Unable to open\nMap-Database.", "ERROR", c.buttons, c.icon),
                  c.result);
        EXPECT_EQ(title, "ERROR");
        EXPECT_EQ(text, "Unable to open\nMap-Database.");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(shownIcon, c.shownIcon);
    }

    // Without a caption the box carries the program's name.
    QString title;
    // Only the caption matters here, so accept() ends the box without a button press and the
    // result is dropped.
    WhenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        static_cast<QMessageBox*>(modal)->accept();
    });
    platform::MessageBox(nullptr, "3 waypoint(s) successfully imported.", QString());
    EXPECT_EQ(title, QApplication::applicationDisplayName());
    // None of the real boxes above left a record, which confirms that they did not pass through
    // the seam.
    EXPECT_TRUE(Seams().messages.empty());
}

// Runs the same text through the seam and through the real box and expects the same cut, so a
// recorded message is what a user would have seen.
TEST(MessageBox, AHugeTextIsShownCut)
{
    // A waypoint's name of a megabyte in its arrival message, and a caption as long.
    const QString name(1 << 20, QLatin1Char('W'));
    // The name has 1048576 characters and the text 1048594, with nine more on either side of it.
    const QString text = "Waypoint\n" + name + "\nreached.";
    platform::MessageBox(nullptr, text, name);
    ASSERT_EQ(Seams().messages.size(), 1u);
    // This reference is used again in the last check. The real box in between records nothing, so
    // the list does not grow and move the element.
    const QString& shown = Seams().messages[0].text;
    EXPECT_LE(shown.size(), platform::kShownTextLength);
    // Only the long middle line is shortened. Cutting the text as a whole from its end would have
    // lost "reached.", the part that says what happened.
    EXPECT_EQ(shown, "Waypoint\n" + platform::ShownLine(name) + "\nreached.");
    EXPECT_EQ(Seams().messages[0].caption.size(), platform::kShownLineLength);

    // The real box too.
    platform::SetMessageHandler(nullptr);
    QString real;
    WhenModal([&](QWidget* modal) {
        real = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->accept();
    });
    platform::MessageBox(nullptr, text, "ERROR");
    EXPECT_EQ(real, shown);
}

// The open boxes of ShowMessage among the windows.
std::vector<QMessageBox*> OpenBoxes()
{
    // Visibility is checked because an answered box stays among the top-level widgets until its
    // deferred deletion has run. The pointers are not owned and are good only until then; the
    // order is Qt's, so callers index only when a single box is open.
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

TEST(ShowMessage, SeamRecordsItWithoutTakingAQueuedAnswer)
{
    // ID_NO is chosen because the fallback for YesNo is ID_YES: if ShowMessage had used up the
    // answer, the MessageBox call below would return ID_YES.
    Seams().answers = {platform::ID_NO};
    platform::ShowMessage(nullptr, "Home\n48.000000 N\n11.000000 E\n", "Waypoint reached", MsgIcon::Information);
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_FALSE(Seams().messages[0].waits);
    EXPECT_EQ(Seams().messages[0].caption, "Waypoint reached");
    EXPECT_EQ(Seams().messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(Seams().messages[0].icon, MsgIcon::Information);
    // The answer is still there for the next box that waits.
    EXPECT_EQ(platform::MessageBox(nullptr, "Sure?", "", MsgButtons::YesNo), platform::ID_NO);
    EXPECT_TRUE(Seams().messages[1].waits);
}

// Follows boxes that do not block from showing to deletion. As no loop runs by itself here, the
// test has to drive event handling and deferred deletion explicitly.
TEST(ShowMessage, RealBoxReturnsAtOnceAndStaysUntilAnswered)
{
    platform::SetMessageHandler(nullptr);
    QWidget window;
    window.show();
    // Nothing answers from a timer: a box with a loop of its own would never return here.
    platform::ShowMessage(&window, "failed to set System Time.", "ERROR", MsgIcon::Error);
    std::vector<QMessageBox*> boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // QPointer becomes null when the box is destroyed, which lets the check after the click tell a
    // deleted box from a merely hidden one.
    QPointer<QMessageBox> box = boxes[0];
    EXPECT_EQ(box->text(), "failed to set System Time.");
    EXPECT_EQ(box->windowTitle(), "ERROR");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // Window-modal blocks input to the parent window while the caller carries on.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), box.data());

    // Time passes, events run: it is still there. The same message again is not stacked on it,
    // another one is.
    QTest::qWait(50);
    // Text, caption and icon all match the open box, so the count stays at one; the next message
    // differs and makes it two.
    platform::ShowMessage(&window, "failed to set System Time.", "ERROR", MsgIcon::Error);
    EXPECT_EQ(OpenBoxes().size(), 1u);
    platform::ShowMessage(&window, "Hut\n33.500000 S\n70.500000 W\n", "Waypoint reached", MsgIcon::Information);
    EXPECT_EQ(OpenBoxes().size(), 2u);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());

    // Answered, it goes away for good.
    box->button(QMessageBox::Ok)->click();
    // Deferred deletions wait for an event loop, and the test body runs outside one. Without this
    // call the box would be hidden but still exist, and the pointer would not be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
    ASSERT_EQ(OpenBoxes().size(), 1u);
    // The remaining box is closed by Escape instead of its button and has to be deleted just the
    // same.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(OpenBoxes()[0], &escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenBoxes().empty());

    // Without a caption it carries the program's name, as MessageBox's do; cut as they are.
    const QString name(1 << 20, QLatin1Char('W'));
    platform::ShowMessage(nullptr, name, QString());
    ASSERT_EQ(OpenBoxes().size(), 1u);
    EXPECT_EQ(OpenBoxes()[0]->windowTitle(), QApplication::applicationDisplayName());
    EXPECT_EQ(OpenBoxes()[0]->text(), platform::ShownText(name));
    // With no parent there is no window to block, so the box is not modal at all.
    EXPECT_EQ(OpenBoxes()[0]->windowModality(), Qt::NonModal);
    OpenBoxes()[0]->accept();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenBoxes().empty());
}

TEST(FileDialog, SeamRecordsRequestsAndAnswersFromTheQueue)
{
    // One answer for two calls: the second finds the queue empty and gets nullopt, the same result
    // as a cancelled dialog.
    Seams().fileAnswers = {QString("/data/trip.nmea")};
    const platform::FileDialogRequest open{"Open", "NMEA Files (*.nmea);;All Files (*)", "/data"};
    EXPECT_EQ(platform::GetOpenFileName(nullptr, open), QString("/data/trip.nmea"));
    EXPECT_EQ(platform::GetSaveFileName(nullptr, {"Export", "GPX Files (*.gpx)", "/data"}), std::nullopt);

    ASSERT_EQ(Seams().fileDialogs.size(), 2u);
    EXPECT_FALSE(Seams().fileDialogs[0].save);
    EXPECT_EQ(Seams().fileDialogs[0].request.filter, open.filter);
    EXPECT_EQ(Seams().fileDialogs[0].request.directory, "/data");
    EXPECT_TRUE(Seams().fileDialogs[1].save);
    EXPECT_EQ(Seams().fileDialogs[1].request.title, "Export");
}

// Both ways out of the real dialog are driven: rejecting it gives nullopt, accepting it gives the
// full path of the selected file.
TEST(FileDialog, RealDialogReturnsTheChosenFileOrNothing)
{
    platform::SetFileDialogHandler(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const platform::FileDialogRequest request{"Open Log", "NMEA Files (*.nmea)", dir.path()};

    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(platform::GetOpenFileName(nullptr, request), std::nullopt);

    QString title;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // This file does not exist in the new folder, which a save dialog has to accept.
        dialog->selectFile(dir.filePath("new.nmea"));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it; the override still runs
    });
    EXPECT_EQ(platform::GetSaveFileName(nullptr, request), dir.filePath("new.nmea"));
    // The title comes from the request, even though this one says "Open Log" and is used for
    // saving.
    EXPECT_EQ(title, "Open Log");
}

} // namespace
