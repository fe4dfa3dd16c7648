// main() of the Qt test programs: a QApplication on the offscreen platform around GoogleTest.
//
// No test may touch the user's own settings, documents, screen, speakers or browser. Every test
// starts with a settings file and a data folder of its own inside one temporary folder, and with
// the seams of support/seams.h installed and empty. The desktop's default places (configuration
// and documents) point into the temporary folder too, for code that asks for them directly, and
// the session bus and the sound server lead nowhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/paths.h"
#include "platform/registrykey.h"
#include "support/seams.h"

namespace {

class CFreshPlaces : public testing::EmptyTestEventListener {
public:
    explicit CFreshPlaces(QString root) : m_root(std::move(root)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        const QString dir = m_root + QStringLiteral("/test-%1").arg(++m_count);
        CRegistryKey::SetStoreFile(dir + QStringLiteral("/Tervion.ini"));
        platform::SetDataDir(dir + QStringLiteral("/Documents/Tervion"));
        // Reinstalled each time, so a test that took a handler away cannot leave it away.
        Seams().Reset();
        Seams().Install();
    }

private:
    QString m_root;
    int m_count = 0;
};

// Makes the default places resolve inside root before Qt reads them.
bool PointDesktopAt(const QString& root)
{
    const QString config = root + QStringLiteral("/config");
    const QString documents = root + QStringLiteral("/Documents");
    if (!QDir().mkpath(config) || !QDir().mkpath(documents)) return false;
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly)) return false;
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // Nobody listens there: the tests never reach the user's session (its screen saver above all).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.toUtf8() + "/no-session-bus");
    // Nor the user's speakers: with no sound server there is no sound device.
    qputenv("PULSE_SERVER", "unix:" + root.toUtf8() + "/no-sound-server");
    // Qt wants a private runtime folder; the temporary folder is one (mode 0700).
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", root.toUtf8());
    return true;
}

QtMessageHandler g_previousHandler = nullptr;

// The offscreen screen says this for every dialog it shows; it tells a test nothing.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    // Set here rather than only by ctest: test discovery runs the program without ctest's
    // environment, and without a display every Qt GUI program aborts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a sound server the multimedia module complains on every sound.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", "qt.multimedia*=false");

    testing::InitGoogleTest(&argc, argv);

    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder for the tests\n");
        return 1;
    }
    if (!PointDesktopAt(root.path())) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(root.path()));
        return 1;
    }

    g_previousHandler = qInstallMessageHandler(QuietOffscreen);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tervion"));
    QApplication::setOrganizationName(QStringLiteral("Tervion"));

    // Before any test as well, for code that runs outside one (test environments, static set-up).
    CRegistryKey::SetStoreFile(root.filePath(QStringLiteral("Tervion.ini")));
    platform::SetDataDir(root.filePath(QStringLiteral("Documents/Tervion")));
    Seams().Install();
    testing::UnitTest::GetInstance()->listeners().Append(new CFreshPlaces(root.path()));

    return RUN_ALL_TESTS();
}
