// The file dialog's own rules: the extension added to a bare name and the size limit of the
// real dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "platform/filedialog.h"
#include "support/seams.h"

namespace {

// Runs handle on the modal window the code under test is about to show.
void WhenModal(const std::function<void(QWidget*)>& handle)
{
    QTimer::singleShot(0, qApp, [handle] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        handle(modal);
    });
}

TEST(FileDialog, DefaultSuffixIsAddedOnlyToANameWithoutExtension)
{
    struct Case {
        const char* typed;
        const char* suffix;
        const char* written;
    };
    const Case cases[] = {
        {"/data/trip", "nmea", "/data/trip.nmea"},
        {"/data/trip.", "nmea", "/data/trip.nmea"},
        {"/data/trip.nmea", "nmea", "/data/trip.nmea"},
        {"/data/trip.log", "nmea", "/data/trip.log"},      // the user's own choice
        {"/data/v1.2/trip", "gpx", "/data/v1.2/trip.gpx"}, // a dot in the folder is no extension
        {"/data/.hidden", "gpx", "/data/.hidden.gpx"},
        {"/data/trip", "", "/data/trip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WithDefaultSuffix(c.typed, c.suffix), QString(c.written)) << c.typed;

    // Through the seam as from the dialog; an open dialog never renames what exists.
    Seams().fileAnswers = {QString("/data/trip"), QString("/data/trip")};
    platform::FileDialogRequest request{"Select log file...", "NMEA Logs (*.nmea)", "/data"};
    request.defaultSuffix = "nmea";
    EXPECT_EQ(platform::GetSaveFileName(nullptr, request), QString("/data/trip.nmea"));
    EXPECT_EQ(platform::GetOpenFileName(nullptr, request), QString("/data/trip"));
}

TEST(FileDialog, RealDialogKeepsWithinItsLimitAndAddsTheSuffix)
{
    platform::SetFileDialogHandler(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::FileDialogRequest request{"Select log file...", "NMEA Logs (*.nmea)", dir.path()};
    request.defaultSuffix = "nmea";
    request.maxSize = QSize(240, 300);

    QSize shown;
    QString folder;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->size();
        folder = dialog->directory().absolutePath();
        dialog->selectFile(dir.filePath("new"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(platform::GetSaveFileName(nullptr, request), dir.filePath("new.nmea"));
    EXPECT_LE(shown.width(), 240);
    EXPECT_LE(shown.height(), 300);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
}

} // namespace
