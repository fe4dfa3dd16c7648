// Keeps a test or benchmark program away from the user's own desktop: the default places
// (configuration, documents) resolve inside root, and the session bus and the sound server lead
// nowhere, so nothing reaches the user's screen saver or speakers. Call before the QApplication.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace testisolation {

inline bool PointDesktopAt(const QString& root)
{
    const QString config = root + QStringLiteral("/config");
    const QString documents = root + QStringLiteral("/Documents");
    if (!QDir().mkpath(config) || !QDir().mkpath(documents)) return false;
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly)) return false;
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.toUtf8() + "/no-session-bus");
    // With no sound server there is no sound device.
    qputenv("PULSE_SERVER", "unix:" + root.toUtf8() + "/no-sound-server");
    // Qt wants a private runtime folder; a temporary folder is one (mode 0700).
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", root.toUtf8());
    return true;
}

} // namespace testisolation
