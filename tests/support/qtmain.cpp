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
#include "support/isolation.h"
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
    if (!testisolation::PointDesktopAt(root.path())) {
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
