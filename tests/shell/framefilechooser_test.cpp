// Tools > File-Selector: which chooser asks for a file to read, the setting across starts, and a
// new user replaying a log through the real advanced selector.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "platform/fileselector.h"
#include "platform/fileselectordlg.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/framefilechooser.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/faketime.h"
#include "support/nmeatext.h"
#include "support/seams.h"

namespace {

// These tests drive the file chooser of a real main window, with the seams standing in for the
// dialogs. A chooser takes its reply from Seams().fileAnswers and leaves a record in fileSelectors
// (advanced) or fileDialogs (standard), so the record shows who asked. The last test takes the
// selector handler away and taps through the real dialog from a timer. A frame has to be gone
// before its stored settings are read, and commands are updated before a check mark is looked at.
bool Checked(CMainFrame& frame, int id)
{
    frame.UpdateCommands();
    return frame.CommandBar().Action(id)->isChecked();
}

TEST(FrameFileChooser, TheSettingChoosesWhoAsksAndIsKeptAcrossStarts)
{
    {
        CMainFrame frame;
        EXPECT_TRUE(frame.RunCommand(cmd::SelectorAdvanced));
        EXPECT_TRUE(Checked(frame, cmd::SelectorAdvanced));
        EXPECT_FALSE(Checked(frame, cmd::SelectorStandard));

        // One queued answer serves one request. The next request finds the queue empty and counts
        // as cancelled, giving std::nullopt.
        Seams().fileAnswers.push_back(QString("/logs/trip.nmea"));
        EXPECT_EQ(frame.FileChooser().ChooseOpenFile("GPX Files (*.gpx)", "*.gpx", "Select GPX file..."),
                  QString("/logs/trip.nmea"));
        ASSERT_EQ(Seams().fileSelectors.size(), 1u);
        EXPECT_EQ(Seams().fileSelectors[0].pattern, "*.gpx");
        EXPECT_EQ(Seams().fileSelectors[0].folder, platform::DataDir());
        EXPECT_TRUE(Seams().fileDialogs.empty());
        // Cancelled.
        EXPECT_EQ(frame.FileChooser().ChooseOpenFile("GPX Files (*.gpx)", "*.gpx", "Select GPX file..."),
                  std::nullopt);

        // Files to write: always the standard dialog.
        Seams().fileAnswers.push_back(QString("/logs/out.gpx"));
        EXPECT_EQ(frame.FileChooser().ChooseSaveFile({"choose filename...", "GPX Files (*.gpx)", ""}),
                  QString("/logs/out.gpx"));
        ASSERT_EQ(Seams().fileDialogs.size(), 1u);
        EXPECT_TRUE(Seams().fileDialogs[0].save);
    }
    {
        // Four bytes, as every flag.
        CRegistryKey key("Software\\Tervion", false);
        // The buffer is larger than the four bytes expected, so a value of up to eight bytes shows
        // its real length in size and fails the comparison.
        char bytes[8] = {};
        qsizetype size = sizeof(bytes);
        ASSERT_TRUE(key.ReadBinary("AdvancedFileSelector", bytes, size));
        // The length 4 is given because the literal holds zero bytes: without it QByteArray would
        // stop after the first byte.
        EXPECT_EQ(QByteArray(bytes, static_cast<int>(size)), QByteArray("\x01\x00\x00\x00", 4));
    }
    CMainFrame again;
    EXPECT_TRUE(again.FileChooser().m_bAdvancedFileSelector);
    EXPECT_TRUE(again.RunCommand(cmd::SelectorStandard));
    EXPECT_TRUE(Checked(again, cmd::SelectorStandard));
    EXPECT_FALSE(Checked(again, cmd::SelectorAdvanced));
    again.FileChooser().ChooseOpenFile("NMEA Files (*.nmea)", "*.nmea", "Select log file...");
    EXPECT_EQ(Seams().fileDialogs.size(), 2u);
    // Both selector records come from the first frame, one answered and one cancelled. The count
    // staying at 2 shows that the standard setting kept the advanced selector closed.
    EXPECT_EQ(Seams().fileSelectors.size(), 2u);
}

TEST(FrameFileChooser, EveryDialogSaysWhatIsChosenStartsInTheDataFolderAndFitsTheScreen)
{
    CMainFrame frame;
    const QSize screen = frame.window()->screen()->availableGeometry().size();
    struct Case {
        int command;
        const char* title;
        bool save;
    };
    const Case cases[] = {
        {cmd::Replay, "Select log file to replay...", false},
        {cmd::ImportGPX, "Select GPX file to import...", false},
        {cmd::ImportLOC, "Select LOC file to import...", false},
        {cmd::ExportWaypoints, "Export waypoints to GPX file...", true},
        {cmd::CreateLog, "Select log file...", true},
    };
    for (const Case& c : cases) {
        // With the list emptied for this row, the record at index 0 belongs to this command. The
        // reference taken below is good until the next clear.
        Seams().fileDialogs.clear();
        frame.RunCommand(c.command); // cancelled
        ASSERT_EQ(Seams().fileDialogs.size(), 1u) << c.title;
        const CSeams::FileDialog& asked = Seams().fileDialogs[0];
        EXPECT_EQ(asked.request.title, c.title);
        EXPECT_EQ(asked.save, c.save) << c.title;
        // Compared as QDir, so a difference in spelling such as a trailing slash does not matter.
        EXPECT_EQ(QDir(asked.request.directory), QDir(platform::DataDir())) << c.title;
        // Needed beside the next check: an unset QSize is -1 by -1 and would pass there as fitting
        // the screen.
        EXPECT_FALSE(asked.request.maxSize.isEmpty()) << c.title;
        // expandedTo takes the larger width and the larger height, so the result equals the screen
        // when neither side is exceeded. On 800x800, a limit of 640x900 gives 800x900 and fails.
        EXPECT_TRUE(screen.expandedTo(asked.request.maxSize) == screen) << c.title;
    }
}

TEST(FrameFileChooser, ANewUserReplaysALogChosenWithTheAdvancedSelector)
{
    // The real selector this time, answered by tapping as a person would.
    platform::SetFileSelectorHandler({});
    const QString log = platform::DataFile("trip.nmea");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(nmeatest::Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").c_str());
    }
    // An empty file of another type in the same folder. The temporary closes at the end of the
    // statement, and the list must leave this name out.
    QFile(platform::DataFile("notes.txt")).open(QIODevice::WriteOnly);

    // Declared before the frame, so it is destroyed after the frame that uses it.
    CFakeTimeSource time;
    CMainFrame frame;
    frame.ReceiverLink().Link().SetTimeSource(time);
    frame.RunCommand(cmd::SelectorAdvanced);

    QStringList shown;
    // Queued before the command runs, because Replay blocks in the modal selector. The lambda is
    // then called from the dialog's own event loop.
    QTimer::singleShot(0, [&shown] {
        auto* dlg = qobject_cast<CFileSelectorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Closes the dialog after five seconds if the tap below does not, so the test cannot hang.
        // With dlg as context, the timer goes when the dialog is destroyed.
        QTimer::singleShot(5000, dlg, [dlg] { dlg->done(QDialog::Rejected); });
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i)
            shown << dlg->List()->topLevelItem(i)->text(0);
        // Nothing to tap: the timer above rejects the dialog, and the comparison of shown then
        // fails.
        if (shown.isEmpty()) return;
        dlg->List()->setCurrentItem(dlg->List()->topLevelItem(0));
        dlg->Command(CFileSelectorDlg::ID_SELECTOR_OK)->trigger();
    });
    frame.RunCommand(cmd::Replay);
    EXPECT_EQ(shown, QStringList{"trip.nmea"});
    EXPECT_TRUE(frame.ReceiverLink().Link().IsReplaying());
    // The replay must be asleep on the fake clock before time is advanced.
    ASSERT_TRUE(time.AwaitSleepers(1));
    time.Advance(std::chrono::seconds(1));
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.Parser().m_gga.m_strTime == "123519"; }));
    frame.RunCommand(cmd::StopReplay);
    EXPECT_TRUE(Seams().messages.empty());
}

} // namespace
