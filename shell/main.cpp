// tervion: the instrument panel and moving map.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <cstdio>

#include "maps/mapdb.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/commandline.h"
#include "shell/mainframe.h"
#include "shell/signalwatcher.h"

int main(int argc, char** argv)
{
    CSignalWatcher::SurviveFileSizeLimit();
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(CCommandLine::Usage(), stdout);
        return 0;
    }
    QString error;
    std::optional<CCommandLine> line = CCommandLine::Parse(args, error);
    if (!line) {
        std::fprintf(stderr, "tervion: %s\n%s", error.toLocal8Bit().constData(), CCommandLine::Usage());
        return 2;
    }

    // A whole factor keeps every line on the pixel grid; Qt renders text and vector art at the
    // enlarged size, so nothing is blown up from small pixels.
    if (line->scale > 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(line->scale));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication app(argc, argv);
    QApplication::setApplicationName("Tervion");
    QApplication::setOrganizationName("Tervion");
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);

    // The demo never touches the user's own settings or data.
    QTemporaryDir demoDir;
    if (line->demo) {
        if (!demoDir.isValid()) {
            std::fprintf(stderr, "tervion: cannot make a temporary folder for the demo\n");
            return 1;
        }
        line->settingsFile = demoDir.filePath("Tervion.ini");
        line->dataDir = demoDir.filePath("Tervion");
    }
    if (!line->settingsFile.isEmpty()) CRegistryKey::SetStoreFile(QDir().absoluteFilePath(line->settingsFile));
    if (!line->dataDir.isEmpty()) platform::SetDataDir(QDir().absoluteFilePath(line->dataDir));
    QString demoMapProblem;
    if (line->demo && !InstallDemoMap(platform::DataDir(), &demoMapProblem))
        std::fprintf(stderr, "tervion: %s\n", demoMapProblem.toLocal8Bit().constData()); // the world map then
    // A FIFO or a device node would be replaced by a file at the first write (or hold the start
    // waiting for a writer), a folder takes nothing: said now, before anything is set.
    const QString storeProblem = CRegistryKey::StoreFileProblem(CRegistryKey::StoreFile());
    if (!storeProblem.isEmpty()) {
        std::fprintf(stderr, "tervion: cannot keep the settings in %s: %s\n",
                     QFile::encodeName(CRegistryKey::StoreFile()).constData(),
                     storeProblem.toLocal8Bit().constData());
        return line->settingsFile.isEmpty() ? 1 : 2;
    }

    // Made before the frame and so gone after it: a signal while the window is built is handled
    // once the event loop runs, and one while the frame writes the settings on its way out no
    // longer cuts the writing short.
    CSignalWatcher watcher;
    // What a killed write of the settings left behind, looked at before anything reads them.
    CRegistryKey::RecoverStore();
    int result = 0;
    {
        CMainFrame frame;
        QObject::connect(&watcher, &CSignalWatcher::Terminate, &frame, &CMainFrame::Quit);
        if (line->fullScreen)
            frame.SetFullScreen(true);
        else
            frame.show();
        if (line->demo) frame.StartDemo(platform::ResourceFile("demo/trip.nmea"));
        result = QApplication::exec();
    }
    // The frame and its pages have written their settings on the way out.
    const QString failure = CRegistryKey::WriteFailure();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "tervion: the settings could not be saved in %s: %s\n",
                     QFile::encodeName(CRegistryKey::StoreFile()).constData(), failure.toLocal8Bit().constData());
        if (result == 0) result = 1;
    }
    return result;
}
