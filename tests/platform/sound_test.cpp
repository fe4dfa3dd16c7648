// Fix sounds: where they are found, what the files are, and that playing never waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

#include "platform/sound.h"
#include "support/seams.h"
#include "support/testdata.h"

namespace {

TEST(Sound, HandlerReceivesTheNamesAsGiven)
{
    platform::PlaySoundFile("notify.wav");
    platform::PlaySoundFile("online.wav");
    platform::PlaySoundFile("notify.wav");
    EXPECT_EQ(Seams().sounds, (QStringList{"notify.wav", "online.wav", "notify.wav"}));
}

TEST(Sound, FilesAreLookedUpByNameOnly)
{
    const QString notify = platform::SoundFile("notify.wav");
    EXPECT_TRUE(QFileInfo(notify).isFile()) << notify.toStdString();
    EXPECT_TRUE(notify.endsWith("/sounds/notify.wav"));
    // The handheld's folder names and any other path lead to the same sounds folder.
    EXPECT_EQ(platform::SoundFile("\\Windows\\notify.wav"), notify);
    EXPECT_EQ(platform::SoundFile("../../sounds/notify.wav"), notify);
    EXPECT_TRUE(QFileInfo(platform::SoundFile("online.wav")).isFile());
    EXPECT_EQ(platform::SoundFile("missing.wav"), QString());
    EXPECT_EQ(platform::SoundFile(QString()), QString());
}

TEST(Sound, FileBesideTheProgramIsFound)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/sounds";
    const bool made = !QFileInfo(dir).isDir();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString name = QStringLiteral("beside-%1.wav").arg(QCoreApplication::applicationPid());
    QFile file(dir + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(platform::SoundFile(name), dir + "/" + name);

    QFile::remove(dir + "/" + name);
    if (made) QDir().rmdir(dir);
}

// The shipped sounds: short 16-bit mono PCM that starts and ends in silence (no click).
TEST(Sound, ShippedWaveFiles)
{
    for (const char* name : {"notify.wav", "online.wav"}) {
        SCOPED_TRACE(name);
        const std::string bytes = testdata::ReadFile(testdata::SourceDir() / "resources" / "sounds" / name);
        ASSERT_GT(bytes.size(), 44u);
        auto u16 = [&](size_t at) {
            return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8;
        };
        auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u16(20), 1u);     // PCM
        EXPECT_EQ(u16(22), 1u);     // mono
        EXPECT_EQ(u32(24), 22050u); // samples per second
        EXPECT_EQ(u16(34), 16u);    // bits per sample
        EXPECT_EQ(bytes.substr(36, 4), "data");
        const unsigned samples = u32(40) / 2;
        EXPECT_EQ(bytes.size(), 44u + samples * 2);
        EXPECT_GE(samples, 22050u / 5);
        EXPECT_LE(samples, 22050u / 2);
        auto sample = [&](unsigned i) { return int16_t(u16(44 + 2 * i)); };
        EXPECT_LT(std::abs(sample(0)), 64);
        EXPECT_LT(std::abs(sample(samples - 1)), 64);
        int peak = 0;
        for (unsigned i = 0; i < samples; ++i) peak = std::max(peak, std::abs(int(sample(i))));
        EXPECT_GT(peak, 8000);  // audible
        EXPECT_LT(peak, 32000); // not clipped
    }
}

TEST(Sound, PlayingForRealNeverWaits)
{
    platform::SetSoundHandler(nullptr);
    // Whether or not this machine has a sound server, every call comes straight back; one that
    // waited for the end would hang here (no server: the effect never ends).
    for (int i = 0; i < 3; ++i) {
        platform::PlaySoundFile("notify.wav");
        platform::PlaySoundFile("online.wav");
        platform::PlaySoundFile("missing.wav");
        QCoreApplication::processEvents();
    }
    std::thread other([] { platform::PlaySoundFile("online.wav"); });
    other.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Seams().sounds.isEmpty());
}

} // namespace
