// The settings store: typed values under Software\Tervion in one INI file, and the rules that let
// callers keep their defaults.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/registrykey.h"
#include "support/filesizelimit.h"
#include "support/seams.h"

namespace {

const char kMain[] = "Software\\Tervion";
const char kDashboard[] = "Software\\Tervion\\Dashboard";

QString FileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The store as a fresh process would find it: the file copied to a new name, which no settings
// object of this process has seen, so nothing can come from memory.
void ReopenFromDisk()
{
    const QString copy = CRegistryKey::StoreFile() + QStringLiteral(".copy.ini");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(CRegistryKey::StoreFile(), copy));
    CRegistryKey::SetStoreFile(copy);
}

TEST(RegistryKey, BinaryValueSizesAgainstTheBuffer)
{
    {
        CRegistryKey key(kDashboard, true);
        ASSERT_TRUE(key.IsOpen());
        const std::uint64_t eight = 0x0102030405060708ull;
        const std::uint8_t one = 0x5A;
        ASSERT_TRUE(key.Write("Eight", eight));
        ASSERT_TRUE(key.Write("One", one));
        ASSERT_TRUE(key.WriteBinary("Empty", nullptr, 0));
        ASSERT_TRUE(key.WriteString("Text", "12"));
    }
    CRegistryKey key(kDashboard, false);
    ASSERT_TRUE(key.IsOpen());

    struct Case {
        const char* name;
        qsizetype bufferSize;
        bool ok;
        qsizetype sizeAfter;
        std::array<std::uint8_t, 8> bufferAfter; // the buffer starts as all 0xEE
    };
    const Case cases[] = {
        // Larger than the buffer: refused, never cut.
        {"Eight", 4, false, 4, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"Eight", 8, true, 8, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        // Smaller: only the stored bytes are filled.
        {"One", 4, true, 1, {0x5A, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"Empty", 8, true, 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"Missing", 8, false, 8, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        // A string is not a binary value, even one that reads as a number.
        {"Text", 8, false, 8, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"One", -1, false, -1, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " into " << c.bufferSize);
        std::array<std::uint8_t, 8> buffer;
        buffer.fill(0xEE);
        qsizetype size = c.bufferSize;
        EXPECT_EQ(key.ReadBinary(c.name, buffer.data(), size), c.ok);
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(buffer, c.bufferAfter);
    }

    qsizetype size = 8;
    EXPECT_FALSE(key.ReadBinary("Eight", nullptr, size));
    EXPECT_EQ(size, 8);
}

TEST(RegistryKey, FieldsKeepTheirDefaultWhenTheReadFails)
{
    CRegistryKey key(kDashboard, true);
    ASSERT_TRUE(key.Write("Small", std::int16_t{7}));
    ASSERT_TRUE(key.Write("Large", 2.5));

    int fromSmall = -1;
    EXPECT_TRUE(key.Read("Small", fromSmall));
    EXPECT_EQ(fromSmall & 0xFFFF, 7); // low bytes from the value, high bytes as they were
    EXPECT_EQ(static_cast<unsigned>(fromSmall) >> 16, 0xFFFFu);

    int fromLarge = 42;
    EXPECT_FALSE(key.Read("Large", fromLarge));
    EXPECT_EQ(fromLarge, 42);
}

TEST(RegistryKey, ValuesComeBackExactlyFromTheFile)
{
    // Bytes that the INI escaping has to carry: zero, line ends, separators, quotes, its own markers.
    const QByteArray blobs[] = {
        QByteArray("\0\0\0\0", 4),         QByteArray("\r\n=;#\"\\", 7),   QByteArray("@ByteArray(x)"),
        QByteArray("\xFF\xFE\x80\x7F", 4), QByteArray(" lead and trail "), QByteArray(300, '\x01'),
    };
    const QString texts[] = {
        QString(""),
        QStringLiteral("a, b"),
        QStringLiteral("@Variant(1)"),
        QStringLiteral("@@"),
        QStringLiteral("  padded  "),
        QStringLiteral("semi;colon #hash = eq"),
        QStringLiteral("quote\"d 'single'"),
        QStringLiteral("two\nlines\r\n"),
        QStringLiteral("tab\there"),
        QStringLiteral("back\\slash/and/slash"),
        QString::fromUtf8("Z\xC3\xBCrich \xE2\x82\xAC 1\xC2\xB0"),
        QString(2000, QLatin1Char('x')),
    };
    const double doubles[] = {-0.0, 1e-300, 48.1173, std::numeric_limits<double>::infinity()};
    {
        CRegistryKey key(kDashboard, true);
        for (int i = 0; i < int(std::size(blobs)); ++i)
            ASSERT_TRUE(key.WriteBinary(QStringLiteral("Blob%1").arg(i), blobs[i].constData(), blobs[i].size()));
        for (int i = 0; i < int(std::size(texts)); ++i)
            ASSERT_TRUE(key.WriteString(QStringLiteral("Text%1").arg(i), texts[i]));
        for (int i = 0; i < int(std::size(doubles)); ++i)
            ASSERT_TRUE(key.Write(QStringLiteral("Double%1").arg(i), doubles[i]));
    }
    ReopenFromDisk();

    CRegistryKey key(kDashboard, false);
    ASSERT_TRUE(key.IsOpen());
    for (int i = 0; i < int(std::size(blobs)); ++i) {
        SCOPED_TRACE(i);
        QByteArray back(400, '?');
        qsizetype size = back.size();
        ASSERT_TRUE(key.ReadBinary(QStringLiteral("Blob%1").arg(i), back.data(), size));
        back.truncate(size);
        EXPECT_EQ(back, blobs[i]);
    }
    for (int i = 0; i < int(std::size(texts)); ++i)
        EXPECT_EQ(key.ReadString(QStringLiteral("Text%1").arg(i), "default"), texts[i]) << i;
    for (int i = 0; i < int(std::size(doubles)); ++i) {
        double back = 99.0;
        ASSERT_TRUE(key.Read(QStringLiteral("Double%1").arg(i), back));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(doubles[i])) << i;
    }
}

TEST(RegistryKey, MissingStringIsCreatedWithTheDefault)
{
    {
        CRegistryKey key(kMain, true);
        EXPECT_EQ(key.ReadString("WebAddress", "http://first.example/"), "http://first.example/");
        EXPECT_EQ(key.ReadString("WebAddress", "http://second.example/"), "http://first.example/");
    }
    ReopenFromDisk();
    CRegistryKey key(kMain, false);
    EXPECT_EQ(key.ReadString("WebAddress", "http://third.example/"), "http://first.example/");
}

TEST(RegistryKey, KeyOpenedWithoutCreateThatDoesNotExist)
{
    {
        CRegistryKey other(kDashboard, true);
        ASSERT_TRUE(other.Write("Stays", 1));
    }
    {
        CRegistryKey key("Software\\Tervion\\SerialPort", false);
        EXPECT_FALSE(key.IsOpen());
        int field = 5;
        EXPECT_FALSE(key.Read("Baudrate", field));
        EXPECT_EQ(field, 5);
        EXPECT_FALSE(key.Write("Baudrate", 4800));
        EXPECT_FALSE(key.WriteString("Port", "/dev/ttyUSB0"));
        // The default stands, and nothing is made behind the caller's back.
        EXPECT_EQ(key.ReadString("Port", "/dev/ttyS0"), "/dev/ttyS0");
    }
    EXPECT_FALSE(CRegistryKey("Software\\Tervion\\SerialPort", false).IsOpen());
    EXPECT_FALSE(FileText(CRegistryKey::StoreFile()).contains("SerialPort"));

    // A key that holds only sub-keys exists.
    EXPECT_TRUE(CRegistryKey(kMain, false).IsOpen());
    EXPECT_TRUE(CRegistryKey(kDashboard, false).IsOpen());
}

TEST(RegistryKey, PathsNameTheSameKeyHoweverWritten)
{
    {
        CRegistryKey key("Software\\Tervion\\Maps", true);
        ASSERT_TRUE(key.WriteString("Current", "alps"));
    }
    for (const char* path : {"Software\\Tervion\\Maps", "Software/Tervion/Maps", "software\\TERVION\\Maps\\",
                             "\\Software\\Tervion\\Maps"}) {
        CRegistryKey key(path, false);
        EXPECT_EQ(key.ReadString("Current", "none"), "alps") << path;
    }
    // Nothing outside our own branch lives in this store.
    for (const char* path : {"", "Software", "Tervion\\Maps", "Software\\Other", "Software\\TervionX"}) {
        CRegistryKey key(path, true);
        EXPECT_FALSE(key.IsOpen()) << path;
        EXPECT_FALSE(key.WriteString("Current", "x")) << path;
    }
}

TEST(RegistryKey, FileIsCompleteAndReadableAfterTheKeyCloses)
{
    {
        CRegistryKey main(kMain, true);
        ASSERT_TRUE(main.WriteString("WebAddress", "http://tervion.example/"));
        ASSERT_TRUE(main.Write("AutoConnect", 1));
        CRegistryKey dashboard(kDashboard, true);
        ASSERT_TRUE(dashboard.WriteString("Layout", "speed,compass"));
        CRegistryKey deep("Software\\Tervion\\Maps\\Recent", true);
        ASSERT_TRUE(deep.WriteString("First", "alps"));
    }
    const QString text = FileText(CRegistryKey::StoreFile());
    EXPECT_TRUE(text.contains("[General]\nAutoConnect=@ByteArray(\\x1\\0\\0\\0)\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("WebAddress=http://tervion.example/\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Dashboard]\nLayout=\"speed,compass\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Maps]\nRecent\\First=alps\n")) << text.toStdString();
    // Written through a temporary file that is gone again.
    const QDir dir = QFileInfo(CRegistryKey::StoreFile()).dir();
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{"Tervion.ini"});
}

TEST(RegistryKey, KeysOpenAtTheSameTimeKeepEachOthersWrites)
{
    {
        auto outer = std::make_unique<CRegistryKey>(kDashboard, true);
        ASSERT_TRUE(outer->Write("Outer", 1));
        {
            CRegistryKey inner(kDashboard, true);
            ASSERT_TRUE(inner.Write("Inner", 2));
            int seen = 0;
            EXPECT_TRUE(inner.Read("Outer", seen));
            EXPECT_EQ(seen, 1);
        }
        ASSERT_TRUE(outer->Write("Late", 3));
    }
    ReopenFromDisk();
    CRegistryKey key(kDashboard, false);
    int outer = 0, inner = 0, late = 0;
    EXPECT_TRUE(key.Read("Outer", outer));
    EXPECT_TRUE(key.Read("Inner", inner));
    EXPECT_TRUE(key.Read("Late", late));
    EXPECT_EQ(outer + inner * 10 + late * 100, 321);
}

TEST(RegistryKey, StoreFilePlaces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Missing folders on the way to the file are made.
    CRegistryKey::SetStoreFile(dir.filePath("a/b/Tervion.ini"));
    {
        CRegistryKey key(kMain, true);
        EXPECT_TRUE(key.Write("Projection", 2));
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/Tervion.ini")).isFile());

    // A store that cannot be written: writes say so, reads keep the defaults.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CRegistryKey::SetStoreFile(dir.filePath("blocker/Tervion.ini"));
    {
        CRegistryKey key(kMain, true);
        EXPECT_FALSE(key.Write("Projection", 2));
        EXPECT_FALSE(key.WriteString("WebAddress", "x"));
        int field = 4;
        EXPECT_FALSE(key.Read("Projection", field));
        EXPECT_EQ(field, 4);
    }

    // The default: the user's configuration folder (the test main points it into a temporary one).
    CRegistryKey::SetStoreFile(QString());
    EXPECT_EQ(CRegistryKey::StoreFile(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tervion/Tervion.ini");
    EXPECT_FALSE(CRegistryKey::StoreFile().startsWith(QDir::homePath() + "/.config"));
}

TEST(RegistryKey, AFullDiskLeavesTheOldFileWhole)
{
    {
        CRegistryKey key(kDashboard, true);
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(key.Write(QStringLiteral("Value%1").arg(i), 1.5 * i));
    }
    const QString store = CRegistryKey::StoreFile();
    const QString before = FileText(store);
    ASSERT_GT(before.size(), 2048);

    // Writes past 1 KiB fail with EFBIG, as on a full disk. The whole file fits the settings'
    // write buffer, so it would only fail when the file is committed.
    {
        CFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Ok());
        CRegistryKey key(kMain, true);
        key.WriteString("WebAddress", "http://tervion.example/");
    }

    EXPECT_EQ(FileText(store).toStdString(), before.toStdString());
    EXPECT_EQ(QFileInfo(store).dir().entryList(QDir::Files), QStringList{"Tervion.ini"});
    // Said with the system's word for it.
    EXPECT_EQ(CRegistryKey::WriteFailure(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    ReopenFromDisk();
    CRegistryKey key(kDashboard, false);
    double last = 0;
    EXPECT_TRUE(key.Read("Value99", last));
    EXPECT_EQ(last, 1.5 * 99);
}

TEST(RegistryKey, AFileWithGarbageKeepsWhatReadsAndTakesNewWrites)
{
    const QByteArray files[] = {
        // One line that is no setting (a hand edit): the rest is still the user's.
        QByteArray("[General]\nAutoConnect=@ByteArray(\\x1\\0\\0\\0)\nthis is no setting\n"),
        // Nothing but noise.
        QByteArray("\x01\xff\xfe\0[[=\n\x7f", 9),
    };
    for (const QByteArray& content : files) {
        SCOPED_TRACE(content.toStdString());
        const QString store = CRegistryKey::StoreFile();
        QFile::remove(store);
        QFile file(store);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const bool hasAutoConnect = content.contains("AutoConnect");
        {
            CRegistryKey key(kMain, true);
            ASSERT_TRUE(key.IsOpen());
            int autoConnect = 0;
            EXPECT_EQ(key.Read("AutoConnect", autoConnect), hasAutoConnect);
            EXPECT_EQ(autoConnect, hasAutoConnect ? 1 : 0);
            EXPECT_TRUE(key.Write("Projection", 3));
        }
        ReopenFromDisk();
        CRegistryKey key(kMain, false);
        int projection = 0;
        EXPECT_TRUE(key.Read("Projection", projection));
        EXPECT_EQ(projection, 3);
        int autoConnect = 0;
        EXPECT_EQ(key.Read("AutoConnect", autoConnect), hasAutoConnect);
        CRegistryKey::SetStoreFile(store);
    }
}

// Settings kept where they cannot be: every write says why, and nothing that is not a regular
// file is turned into one.
TEST(RegistryKey, AStoreThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    // A copy of /dev/null: where device nodes may be made. Reading it ends at once, so a fault
    // cannot hang the test (a FIFO would: the program's test tries that one).
    const QString device = dir.filePath("null.ini");
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    struct Case {
        QString file;
        QString why;
    };
    std::vector<Case> cases = {
        {dir.filePath("folder.ini"), "It is a folder"},
        {dir.filePath("blocker/Tervion.ini"), QString::fromLocal8Bit(std::strerror(ENOTDIR))},
    };
    if (haveDevice) cases.push_back({device, "It is not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(CRegistryKey::StoreFileProblem(c.file).isEmpty(), c.file.contains("blocker"));
        CRegistryKey::SetStoreFile(c.file);
        EXPECT_EQ(CRegistryKey::WriteFailure(), QString());
        {
            CRegistryKey key(kMain, true);
            EXPECT_FALSE(key.Write("Projection", 2));
            EXPECT_FALSE(key.WriteString("WebAddress", "x"));
        }
        EXPECT_EQ(CRegistryKey::WriteFailure(), c.why);
    }
    if (haveDevice) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    } else {
        std::printf("no device node could be made here: that case was left out\n");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), haveDevice ? 2 : 1);

    // A new store starts with a clean record, and writes that reach it leave it clean.
    CRegistryKey::SetStoreFile(dir.filePath("good/Tervion.ini"));
    {
        CRegistryKey key(kMain, true);
        EXPECT_TRUE(key.Write("Projection", 2));
    }
    EXPECT_EQ(CRegistryKey::WriteFailure(), QString());
}

// What a write killed half-way leaves beside the store, and what the next start makes of it.
TEST(RegistryKey, RecoveryRemovesStaleCopiesAndPutsAWholeOneBack)
{
    const QByteArray old = "[General]\nA=1\nB=2\n[Dashboard]\nC=3\n";
    const QByteArray newer = "[General]\nA=1\nB=2\nD=4\n[Dashboard]\nC=3\n";
    const QByteArray cut = "[General]\nA=1\nB=";
    // Never a process: numbers run to a few million.
    const QString dead = QStringLiteral("2147483646");

    // A process of this very program that is still alive: its copy may be in use.
    const pid_t alive = ::fork();
    if (alive == 0) {
        for (;;) ::pause();
    }
    ASSERT_GT(alive, 0);

    struct Copy {
        QString pid;
        QByteArray text; // empty: a second name of the store file itself
        bool stays;
    };
    struct Case {
        const char* what;
        std::optional<QByteArray> store; // nullopt: no file
        std::vector<Copy> copies;
        QByteArray storeAfter;
    };
    const Case cases[] = {
        {"killed before the new file replaced the old", newer, {{dead, {}, false}}, newer},
        {"killed after: the new file is whole", newer, {{dead, old, false}}, newer},
        {"killed after: the new file is cut", cut, {{dead, old, false}}, old},
        {"the new file lost keys", "[General]\nA=1\n", {{dead, old, false}}, old},
        {"the store is gone", std::nullopt, {{dead, old, false}}, old},
        // The number of a process that now runs another program (pid 1 never runs this one).
        {"another program's number", cut, {{"1", old, false}}, old},
        {"still being written by this program", cut, {{QString::number(alive), old, true}}, cut},
        {"not a copy's name", cut, {{"12ab", old, true}}, cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString store = dir.filePath("Tervion.ini");
        auto write = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        if (c.store) write(store, *c.store);
        for (const Copy& copy : c.copies) {
            const QString name = store + ".kept-" + copy.pid;
            if (copy.text.isEmpty())
                ASSERT_EQ(::link(QFile::encodeName(store).constData(), QFile::encodeName(name).constData()), 0);
            else
                write(name, copy.text);
        }
        CRegistryKey::SetStoreFile(store);
        CRegistryKey::RecoverStore();
        EXPECT_EQ(FileText(store).toStdString(), QString::fromUtf8(c.storeAfter).toStdString());
        for (const Copy& copy : c.copies)
            EXPECT_EQ(QFileInfo::exists(store + ".kept-" + copy.pid), copy.stays) << copy.pid.toStdString();
    }

    // The newest of several copies is the one put back.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath("Tervion.ini");
    const std::pair<const char*, QByteArray> copies[] = {{"2147483640", old}, {"2147483641", newer}};
    int age = 2;
    for (const auto& [pid, text] : copies) {
        QFile file(store + ".kept-" + pid);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.setFileTime(QDateTime::currentDateTime().addSecs(qint64{-60} * age--),
                         QFileDevice::FileModificationTime);
    }
    QFile cutFile(store);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(cut);
    cutFile.close();
    CRegistryKey::SetStoreFile(store);
    CRegistryKey::RecoverStore();
    EXPECT_EQ(FileText(store).toStdString(), QString::fromUtf8(newer).toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tervion.ini"});

    ::kill(alive, SIGKILL);
    ::waitpid(alive, nullptr, 0);
}

} // namespace
