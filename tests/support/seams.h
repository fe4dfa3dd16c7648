// What the program asks of the desktop, caught for Qt tests: message boxes, file dialogs, sounds
// and addresses never reach the screen, the speakers or a browser.
//
// The test main installs these handlers and empties the record before every test. A test queues
// the answers it wants, runs the code and reads what was asked:
//
//     Seams().answers.push_back(platform::ID_NO);           // the next box gets "No"
//     frame.ConnectPort();
//     ASSERT_EQ(Seams().messages.size(), 1u);
//     EXPECT_EQ(Seams().messages[0].text, "Failed to open COM Port.");
//     EXPECT_EQ(Seams().sounds, QStringList{"notify.wav"});
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <vector>

#include "platform/filedialog.h"
#include "platform/fileselector.h"
#include "platform/messagebox.h"
#include "platform/popupmenu.h"

class CSeams {
public:
    struct FileDialog {
        platform::FileDialogRequest request;
        bool save = false;
    };

    // Every message box, in order, those of platform::ShowMessage too (waits false).
    std::vector<platform::MessageRequest> messages;
    // Answers for the coming boxes that wait, first in first out. When empty, a box is answered
    // with its first button: ID_OK for OK and OKCancel, ID_YES for YesNo and YesNoCancel.
    std::deque<int> answers;

    // Every file dialog, in order, and the answers for the coming ones (a file, or std::nullopt
    // for cancel). When empty, a dialog is cancelled.
    std::vector<FileDialog> fileDialogs;
    std::deque<std::optional<QString>> fileAnswers;
    // The advanced file selector, asked in the same way; it takes its answers from fileAnswers
    // too, so a test answers a file question whichever way the user set the program up.
    std::vector<platform::FileSelectorRequest> fileSelectors;

    // Sound names as the program passed them, and the addresses it opened (help page included).
    QStringList sounds;
    std::vector<QUrl> urls;
    // What opening an address answers.
    bool urlAnswer = true;

    // The clock is never set for real: the times asked for (seconds since 1970, UTC), and what
    // setting it answers.
    std::vector<std::int64_t> clockSets;
    bool clockAnswer = true;

    // Every popup menu shown, in order, and the ids to choose in the coming ones. When empty, a
    // menu is dismissed (0).
    std::vector<std::vector<platform::PopupItem>> popups;
    std::deque<int> popupAnswers;

    // The texts of the boxes shown so far, for comparing a whole sequence at once.
    QStringList MessageTexts() const;

    // Empties the record and the queues; urlAnswer becomes true again.
    void Reset();
    // Points the platform's handlers here (the test main does it once).
    void Install();
};

// The one instance of the test program.
CSeams& Seams();

// GoogleTest prints these as text instead of as bytes.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QStringList& texts, std::ostream* os);
void PrintTo(const QUrl& url, std::ostream* os);
