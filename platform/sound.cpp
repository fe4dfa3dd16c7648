#include "platform/sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <utility>

#include "platform/paths.h"

namespace platform {

namespace {

std::function<void(const QString&)> g_handler;
// Effects live on the application object, so they go before it does; the pointers notice.
QHash<QString, QPointer<QSoundEffect>> g_effects;

// Old callers named the device's folder ("\Windows\notify.wav"); only the file name counts, and
// no name reaches outside the sounds folder.
QString BareName(const QString& name)
{
    QString normal = name;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(normal).fileName();
}

void Play(const QString& name)
{
    const QString file = SoundFile(name);
    if (file.isEmpty()) return;
    // No sound device: silence. An effect made anyway would claim to play for ever.
    if (QMediaDevices::defaultAudioOutput().isNull()) return;

    QPointer<QSoundEffect>& effect = g_effects[file];
    if (effect && effect->status() == QSoundEffect::Error) {
        effect->deleteLater();
        effect = nullptr;
    }
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(file));
    }
    // Loading is asynchronous; an effect still loading plays when it is ready. A sound still
    // going starts over.
    effect->stop();
    effect->play();
}

} // namespace

QString SoundFile(const QString& name)
{
    const QString bare = BareName(name);
    if (bare.isEmpty()) return {};
    for (const QString& place : ResourcePlaces(QLatin1String("sounds/") + bare))
        if (QFileInfo(place).isFile()) return place;
    return {};
}

void PlaySoundFile(const QString& name)
{
    if (g_handler) {
        g_handler(name);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Effects belong to the application's thread; a call from elsewhere is handed over, never
    // waited for.
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [name] { Play(name); }, Qt::QueuedConnection);
        return;
    }
    Play(name);
}

void SetSoundHandler(std::function<void(const QString& name)> handler) { g_handler = std::move(handler); }

} // namespace platform
