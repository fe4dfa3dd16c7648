// The serial port settings: what is loaded from an empty, a good and a damaged store, what OK,
// Cancel and "Default" do, and what the boxes offer. Each test starts with an empty store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "link/serialsettingsdlg.h"
#include "platform/registrykey.h"
#include "platform/shorttext.h"

namespace {

// The helpers below read and write the store under this key directly, so what the dialog says of
// itself is checked against what is really stored.
const QString kKey = QStringLiteral("Software\\Tervion\\SerialPort");

// Finds a box by its object name, so renaming a widget in the dialog breaks these tests. A missing
// box is reported here and handed on as null.
QComboBox* Box(CSerialSettingsDlg& dlg, const char* name)
{
    auto* box = dlg.findChild<QComboBox*>(QLatin1String(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
}

QStringList Items(QComboBox* box)
{
    QStringList items;
    // A null box gives an empty list, so the failure Box has already reported is not followed by a
    // crash here.
    for (int i = 0; box && i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Shows the dialog modally, lets act work on it while it is up, then presses OK or Cancel.
// The dialog is closed even when it is not the active modal window, so a fault never hangs.
int ShowAndAnswer(CSerialSettingsDlg& dlg, bool ok, const std::function<void(CSerialSettingsDlg&)>& act = {})
{
    // exec does not return until the dialog is closed, so the work has to be queued before it. The
    // zero timer fires once the dialog's own event loop runs. With dlg as its context, the timer
    // cannot fire after the dialog has been destroyed.
    QTimer::singleShot(0, &dlg, [&dlg, ok, act] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        if (act) act(dlg);
        if (ok)
            dlg.accept();
        else
            dlg.reject();
    });
    // The result is QDialog::Accepted or QDialog::Rejected, following ok.
    return dlg.exec();
}

// Fills the store without the dialog, before a test constructs one. The baud argument is the index
// of the choice and not the rate: 2 stands for 14400.
void StoreSettings(const QString& port, int baud, int chipset)
{
    CRegistryKey key(kKey, true);
    key.WriteString(QStringLiteral("ComPort"), port);
    key.Write(QStringLiteral("BaudRate"), baud);
    key.Write(QStringLiteral("Chipset"), chipset);
}

// Keeps "nothing stored" apart from a stored 0, which is a valid index. The first-run tests depend
// on that difference.
std::optional<int> StoredInt(const char* name)
{
    CRegistryKey key(kKey, false);
    int value = 0;
    if (!key.Read(QLatin1String(name), value)) return std::nullopt;
    return value;
}

QString StoredPort()
{
    CRegistryKey key(kKey, false);
    // The fallback is no name a test uses for a port, so a missing entry cannot pass for a stored
    // one.
    return key.ReadString(QStringLiteral("ComPort"), QStringLiteral("<none>"));
}

// Call this only while the dialog is shown, from inside act, because it waits for the window to
// become active.
void TypePort(CSerialSettingsDlg& dlg, const QString& text)
{
    QLineEdit* edit = Box(dlg, "port")->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Typed by a user: with the focus, so that whatever completion the box does takes part.
    dlg.activateWindow();
    edit->setFocus();
    // The focus takes effect only in an active window, so the keys are not sent before the window
    // system has activated it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // The old name has to go first, or the new text would be typed into it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Sent key by key and not with setText, since completion reacts only to what is typed.
    QTest::keyClicks(edit, text);
}

TEST(SerialSettings, FirstRunIsUnconfiguredWithDefaultsAndOkConfigures)
{
    CSerialSettingsDlg dlg;
    EXPECT_FALSE(dlg.IsConfigured());
    EXPECT_EQ(dlg.PortName(), CSerialSettingsDlg::DefaultPort());
    // The index and the rate are two views of one choice: index 0 is 4800.
    EXPECT_EQ(dlg.BaudIndex(), 0);
    EXPECT_EQ(dlg.BaudRate(), 4800);
    EXPECT_EQ(dlg.Chipset(), 0);
    EXPECT_FALSE(dlg.IsSiRF());
    // The port is written back at once, the baud rate only by OK.
    EXPECT_EQ(StoredPort(), CSerialSettingsDlg::DefaultPort());
    EXPECT_FALSE(StoredInt("BaudRate").has_value());
    EXPECT_FALSE(StoredInt("Chipset").has_value());

    QString shownPort;
    // The text is copied out while the dialog is up and compared after it has closed.
    EXPECT_EQ(ShowAndAnswer(dlg, true, [&](CSerialSettingsDlg& d) { shownPort = Box(d, "port")->currentText(); }),
              QDialog::Accepted);
    EXPECT_EQ(shownPort, CSerialSettingsDlg::DefaultPort());
    EXPECT_TRUE(dlg.IsConfigured());
    EXPECT_EQ(StoredPort(), CSerialSettingsDlg::DefaultPort());
    // OK stores the indexes even when nothing was changed, and that makes the settings configured.
    EXPECT_EQ(StoredInt("BaudRate"), 0);
    EXPECT_EQ(StoredInt("Chipset"), 0);
    // A fresh instance knows it only from the store, which proves that the state was not just kept
    // in dlg.
    EXPECT_TRUE(CSerialSettingsDlg().IsConfigured());
}

TEST(SerialSettings, OkStoresTheChoicesAndANewInstanceReadsThemBack)
{
    struct Case {
        int baud, rate, chipset;
        bool sirf;
    };
    // The middle, the end and the start of the rate list: index 7 is 115200, index 9 the last one,
    // 256000, and index 1 is 9600. Only chipset 1 counts as SiRF.
    for (const Case& c : {Case{7, 115200, 1, true}, Case{9, 256000, 3, false}, Case{1, 9600, 2, false}}) {
        SCOPED_TRACE(c.baud);
        // The name differs in each round, so what an earlier round left in the store cannot
        // satisfy a later one.
        const QString port = QStringLiteral("/tmp/tervion-gps-%1").arg(c.baud);
        {
            // The block destroys the first dialog before the store is read and a second one is
            // made, so the values can have come only through the store.
            CSerialSettingsDlg dlg;
            ShowAndAnswer(dlg, true, [&](CSerialSettingsDlg& d) {
                TypePort(d, port);
                Box(d, "baud")->setCurrentIndex(c.baud);
                Box(d, "chipset")->setCurrentIndex(c.chipset);
            });
            EXPECT_EQ(dlg.PortName(), port);
            EXPECT_EQ(dlg.BaudIndex(), c.baud);
            EXPECT_EQ(dlg.Chipset(), c.chipset);
        }
        EXPECT_EQ(StoredPort(), port);
        EXPECT_EQ(StoredInt("BaudRate"), c.baud);
        EXPECT_EQ(StoredInt("Chipset"), c.chipset);

        CSerialSettingsDlg again;
        EXPECT_TRUE(again.IsConfigured());
        EXPECT_EQ(again.PortName(), port);
        EXPECT_EQ(again.BaudIndex(), c.baud);
        EXPECT_EQ(again.BaudRate(), c.rate);
        EXPECT_EQ(again.Chipset(), c.chipset);
        EXPECT_EQ(again.IsSiRF(), c.sirf);
        // Shown again as stored, the port as the current text of its box.
        ShowAndAnswer(again, false, [&](CSerialSettingsDlg& d) {
            EXPECT_EQ(Box(d, "port")->currentText(), port);
            EXPECT_EQ(Box(d, "baud")->currentIndex(), c.baud);
            EXPECT_EQ(Box(d, "chipset")->currentIndex(), c.chipset);
        });
    }
}

TEST(SerialSettings, CancelChangesNothingEvenAfterDefault)
{
    // The stored values differ from the defaults and from what is set in the boxes below, so a
    // leak from either would show.
    StoreSettings(QStringLiteral("/dev/ttyACM3"), 2, 2);
    CSerialSettingsDlg dlg;
    EXPECT_EQ(ShowAndAnswer(dlg, false,
                            [](CSerialSettingsDlg& d) {
                                TypePort(d, QStringLiteral("/tmp/elsewhere"));
                                Box(d, "baud")->setCurrentIndex(8);
                                Box(d, "chipset")->setCurrentIndex(1);
                                // Pressed last, so that Cancel has to undo both the user's choices
                                // and the reset.
                                d.findChild<QPushButton*>(QStringLiteral("defaults"))->click();
                            }),
              QDialog::Rejected);
    // The accessors answer from the kept choices, which only OK replaces; the boxes are just a
    // working copy.
    EXPECT_EQ(dlg.PortName(), QStringLiteral("/dev/ttyACM3"));
    EXPECT_EQ(dlg.BaudIndex(), 2);
    EXPECT_EQ(dlg.Chipset(), 2);
    EXPECT_EQ(StoredPort(), QStringLiteral("/dev/ttyACM3"));
    EXPECT_EQ(StoredInt("BaudRate"), 2);
    EXPECT_EQ(StoredInt("Chipset"), 2);
    // The next showing starts from the kept choices, not from what was left in the boxes.
    ShowAndAnswer(dlg, false, [](CSerialSettingsDlg& d) {
        EXPECT_EQ(Box(d, "port")->currentText(), QStringLiteral("/dev/ttyACM3"));
        EXPECT_EQ(Box(d, "baud")->currentIndex(), 2);
        EXPECT_EQ(Box(d, "chipset")->currentIndex(), 2);
    });
}

TEST(SerialSettings, CancelOnFirstRunLeavesItUnconfigured)
{
    CSerialSettingsDlg dlg;
    ShowAndAnswer(dlg, false, [](CSerialSettingsDlg& d) { Box(d, "baud")->setCurrentIndex(3); });
    // The port name is already stored by now, as the dialog writes it on a first run. That alone
    // does not count as configured: it takes the values that OK stores.
    EXPECT_FALSE(dlg.IsConfigured());
    EXPECT_FALSE(StoredInt("BaudRate").has_value());
    EXPECT_FALSE(CSerialSettingsDlg().IsConfigured());
}

TEST(SerialSettings, DefaultResetsPortBaudProtocolAndChipsetOnly)
{
    // None of the three is a default, so each reset is a visible change.
    StoreSettings(QStringLiteral("/dev/ttyACM9"), 5, 3);
    CSerialSettingsDlg dlg;
    ShowAndAnswer(dlg, true, [](CSerialSettingsDlg& d) {
        // The fixed-format boxes are not Default's business: a value there stays.
        Box(d, "parity")->setCurrentIndex(2);
        d.findChild<QPushButton*>(QStringLiteral("defaults"))->click();
        EXPECT_EQ(Box(d, "port")->currentText(), CSerialSettingsDlg::DefaultPort());
        EXPECT_EQ(Box(d, "baud")->currentIndex(), 0);
        EXPECT_EQ(Box(d, "protocol")->currentIndex(), 0);
        EXPECT_EQ(Box(d, "chipset")->currentIndex(), 0);
        EXPECT_EQ(Box(d, "parity")->currentIndex(), 2);
        // Nothing is stored before OK.
        EXPECT_EQ(StoredInt("BaudRate"), 5);
    });
    // OK stores what Default put into the boxes.
    EXPECT_EQ(StoredPort(), CSerialSettingsDlg::DefaultPort());
    EXPECT_EQ(StoredInt("BaudRate"), 0);
    EXPECT_EQ(StoredInt("Chipset"), 0);
}

// "All Satellite Systems" lives beside the port settings but belongs to the GPS menu: neither
// "Default" nor OK of the dialog changes it.
TEST(SerialSettings, AllSystemsIsTheMenuItemsAndNotTheDialogs)
{
    {
        CSerialSettingsDlg dlg;
        // True is the default when nothing is stored, and asking for it does not write it, as the
        // next line checks.
        EXPECT_TRUE(dlg.AllSystems());
        EXPECT_FALSE(StoredInt("AllSystems").has_value());
        dlg.SetAllSystems(false);
        // Stored by the setter itself, with no OK in between.
        EXPECT_EQ(StoredInt("AllSystems"), 0);
        // Set to false beforehand, because a reset by Default would turn it back to true and be
        // noticed.
        ShowAndAnswer(dlg, true, [](CSerialSettingsDlg& d) {
            d.findChild<QPushButton*>(QStringLiteral("defaults"))->click();
        });
        EXPECT_FALSE(dlg.AllSystems());
        EXPECT_EQ(StoredInt("AllSystems"), 0);
    }
    // A second instance has to read the stored 0 and not fall back to the default of true.
    CSerialSettingsDlg dlg;
    EXPECT_FALSE(dlg.AllSystems());
    dlg.SetAllSystems(true);
    EXPECT_EQ(StoredInt("AllSystems"), 1);
    EXPECT_TRUE(CSerialSettingsDlg().AllSystems());
}

TEST(SerialSettings, TypedPortNameIsKeptAsTyped)
{
    // Spaces and tabs around the name are dropped, while a space inside it stays, as in
    // "/tmp/tervion test/My GPS".
    struct Case {
        QString typed, kept;
    };
    const Case cases[] = {
        {QStringLiteral("/tmp/tervion test/My GPS"), QStringLiteral("/tmp/tervion test/My GPS")},
        {QStringLiteral("  /dev/ttyUSB7\t"), QStringLiteral("/dev/ttyUSB7")},
        // Device names are case-sensitive: the listed /dev/ttyUSB0 must not complete over it.
        {QStringLiteral("/dev/ttyusb0"), QStringLiteral("/dev/ttyusb0")},
        // A prefix of a listed name is not completed to it (ttyS1 is not ttyS10).
        {QStringLiteral("/dev/ttyUSB"), QStringLiteral("/dev/ttyUSB")},
        {QStringLiteral("COM3:"), QStringLiteral("COM3:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Stored anew in each round, so that /dev/ttyUSB0 is listed on any machine and completion
        // has something to offer for "/dev/ttyusb0" and "/dev/ttyUSB".
        StoreSettings(QStringLiteral("/dev/ttyUSB0"), 0, 0);
        CSerialSettingsDlg dlg;
        ShowAndAnswer(dlg, true, [&](CSerialSettingsDlg& d) { TypePort(d, c.typed); });
        EXPECT_EQ(dlg.PortName(), c.kept);
        EXPECT_EQ(StoredPort(), c.kept);
        // Reading the name back must not change it either.
        EXPECT_EQ(CSerialSettingsDlg().PortName(), c.kept);
    }
}

TEST(SerialSettings, PortBoxListsTheSystemDevicesAndTheStoredName)
{
    // A name that is no system device, so it must appear as an extra entry.
    const QString stored = QStringLiteral("/tmp/tervion-not-a-system-port");
    StoreSettings(stored, 0, 0);
    CSerialSettingsDlg dlg;
    ShowAndAnswer(dlg, false, [&](CSerialSettingsDlg& d) {
        QComboBox* port = Box(d, "port");
        EXPECT_TRUE(port->isEditable());
        // The devices come first in their own order, and the stored name is added at the end.
        EXPECT_EQ(Items(port), CSerialSettingsDlg::SystemPorts() << stored);
        EXPECT_EQ(port->currentText(), stored);
    });
    // Holds on any machine: the first device found, or /dev/ttyUSB0 where there is none.
    EXPECT_EQ(CSerialSettingsDlg::DefaultPort(),
              CSerialSettingsDlg::SystemPorts().value(0, QStringLiteral("/dev/ttyUSB0")));
}

TEST(SerialSettings, AHugeStoredPortNameIsShownCutAndKeptWhole)
{
    // A damaged or hostile settings file: the box shows the start of the name, OK stores it whole.
    const QString huge = "/tmp/" + QString(200000, QLatin1Char('p'));
    StoreSettings(huge, 0, 0);
    CSerialSettingsDlg dlg;
    EXPECT_EQ(dlg.PortName(), huge);
    ShowAndAnswer(dlg, true, [&](CSerialSettingsDlg& d) {
        QComboBox* port = Box(d, "port");
        // The limit applies to every entry of the list and not only to the current text.
        for (const QString& item : Items(port)) EXPECT_LE(item.size(), platform::kShownLineLength);
        EXPECT_EQ(port->currentText(), platform::ShownLine(huge));
    });
    // The box held only the cut text when OK was pressed. Taking the name from the box without
    // seeing that it was untouched would have lost the rest.
    EXPECT_EQ(dlg.PortName(), huge);
    EXPECT_EQ(StoredPort(), huge);

    // A name typed over it is taken as typed.
    CSerialSettingsDlg again;
    ShowAndAnswer(again, true, [&](CSerialSettingsDlg& d) { TypePort(d, QStringLiteral("/dev/ttyUSB3")); });
    EXPECT_EQ(StoredPort(), QStringLiteral("/dev/ttyUSB3"));
}

TEST(SerialSettings, PortsAreOrderedUsbFirstInNaturalOrder)
{
    // Eleven names with /dev/ttyUSB2 among them twice; the expected list has ten, so a duplicate
    // is dropped.
    const QStringList shuffled = {"/dev/ttyS1",   "/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyACM0",
                                  "/dev/serial0", "/dev/ttyAMA0",  "/dev/ttyS0",   "/dev/rfcomm0",
                                  "/dev/ttyUSB2", "/dev/ttyS10",   "/dev/ttyS2"};
    // The kind of device decides first and the number second, compared as a number: ttyUSB2 stands
    // before ttyUSB10 and ttyS2 before ttyS10, where plain text order would turn them round.
    const QStringList expected = {"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/serial0",
                                  "/dev/ttyAMA0", "/dev/ttyS0",    "/dev/ttyS1",   "/dev/ttyS2",
                                  "/dev/ttyS10",  "/dev/rfcomm0"};
    EXPECT_EQ(CSerialSettingsDlg::OrderPorts(shuffled), expected);
    EXPECT_EQ(CSerialSettingsDlg::OrderPorts({}), QStringList{});
}

TEST(SerialSettings, DamagedStoredValuesFallBackToTheFirstChoice)
{
    struct Case {
        const char* what;
        QByteArray baud;    // raw BaudRate bytes, empty for none
        QByteArray chipset; // raw Chipset bytes, empty for none
        bool configured;
    };
    // Gives the bytes an int has in memory, so the stored value has the right size and only its
    // number is bad. QByteArray copies them, so they outlive the parameter.
    auto bytes = [](int v) { return QByteArray(reinterpret_cast<const char*>(&v), sizeof v); };
    // The first three have the size of an int but lie outside the lists: the last rate is index 9
    // and the last chipset 3, so 10 and 4 are just too large. Such values still count as
    // configured. The last two have the wrong size and count as not stored, although a single byte
    // 3 would look like a valid index if its length were ignored.
    const Case cases[] = {
        {"negative", bytes(-1), bytes(-5), true},
        {"one past the end", bytes(10), bytes(4), true},
        {"huge", bytes(1000000), bytes(0x7fffffff), true},
        {"short values", QByteArray("\x03", 1), QByteArray("\x01\x00", 2), false},
        {"long values", QByteArray(8, '\x01'), QByteArray(8, '\x01'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The block closes the key before the dialog opens the same one.
            CRegistryKey key(kKey, true);
            key.WriteString(QStringLiteral("ComPort"), QStringLiteral("/dev/ttyACM0"));
            key.WriteBinary(QStringLiteral("BaudRate"), c.baud.constData(), c.baud.size());
            key.WriteBinary(QStringLiteral("Chipset"), c.chipset.constData(), c.chipset.size());
        }
        CSerialSettingsDlg dlg;
        EXPECT_EQ(dlg.IsConfigured(), c.configured);
        EXPECT_EQ(dlg.BaudIndex(), 0);
        EXPECT_EQ(dlg.BaudRate(), 4800);
        EXPECT_EQ(dlg.Chipset(), 0);
        EXPECT_FALSE(dlg.IsSiRF());
        // Damage to the numbers does not cost the user the port name, which is still good.
        EXPECT_EQ(dlg.PortName(), QStringLiteral("/dev/ttyACM0"));
        ShowAndAnswer(dlg, true, [](CSerialSettingsDlg& d) {
            EXPECT_EQ(Box(d, "baud")->currentIndex(), 0);
            EXPECT_EQ(Box(d, "chipset")->currentIndex(), 0);
        });
        // OK repairs the store.
        EXPECT_EQ(StoredInt("BaudRate"), 0);
        EXPECT_EQ(StoredInt("Chipset"), 0);
    }
}

TEST(SerialSettings, PortStoredAsBinaryCountsAsMissing)
{
    {
        CRegistryKey key(kKey, true);
        // The entry exists but has the wrong type for a name, so it must not be read as text.
        key.WriteBinary(QStringLiteral("ComPort"), "\x01\x02", 2);
    }
    CSerialSettingsDlg dlg;
    EXPECT_EQ(dlg.PortName(), CSerialSettingsDlg::DefaultPort());
    // The default is written over the binary value at once, without OK.
    EXPECT_EQ(StoredPort(), CSerialSettingsDlg::DefaultPort());
}

TEST(SerialSettings, BoxesHoldTheirItemsInOrderAndOnlyTheLineFormatIsFixed)
{
    CSerialSettingsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Open Serial Port"));
    struct Case {
        const char* name;
        QStringList items;
        bool enabled;
    };
    // The position of an item is what gets stored, so changing the order would give existing
    // settings another meaning. New items belong at the end.
    const Case cases[] = {
        {"baud", {"4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200", "128000", "256000"}, true},
        {"protocol", {"NMEA"}, true},
        {"parity", {"NoParity", "EvenParity", "OddParity", "MarkParity", "SpaceParity"}, false},
        {"stopBits", {"OneBit", "One5Bit", "TwoBits"}, false},
        {"byteSize", {"8", "7"}, false},
        {"chipset", {"unspecified", "SIRF", "EVERMORE", "CMC"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* box = Box(dlg, c.name);
        // The checks below use the pointer, so a missing box has to end the test here.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Items(box), c.items);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_FALSE(box->isEditable());
    }
    // The rate the connection uses is the number its item shows.
    QComboBox* baud = Box(dlg, "baud");
    // The rates are kept apart from the item texts, and this loop ties them together, index by
    // index.
    for (int i = 0; i < baud->count(); ++i)
        EXPECT_EQ(CSerialSettingsDlg::BaudRateOf(i), baud->itemText(i).toInt()) << i;
    // An index outside the list gives 0, on both sides: -1 and the first one past the end.
    EXPECT_EQ(CSerialSettingsDlg::BaudRateOf(-1), 0);
    EXPECT_EQ(CSerialSettingsDlg::BaudRateOf(CSerialSettingsDlg::kBaudRateCount), 0);

    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    // Being the default button, it is the one that Enter presses.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("defaults"))->text(), QStringLiteral("Default"));
    EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
}

// The program's own font (11 pixels) while it lives, then the test font again.
struct CProgramFont {
    // Initialised before the constructor body runs, so it still gets the font from before the
    // change.
    QFont previous = QApplication::font();
    CProgramFont()
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        QApplication::setFont(font);
    }
    // The tests make this object before the dialog. It is therefore destroyed after it, and the
    // dialog keeps the program's font for its whole life.
    ~CProgramFont() { QApplication::setFont(previous); }
};

// The width a box gives the text of its current choice.
int TextRoom(QComboBox* box)
{
    QStyleOptionComboBox option;
    // Takes over the size, state and font of the box, from which the style works out the
    // rectangle.
    option.initFrom(box);
    // initFrom knows only about widgets in general, so this has to be set by hand. A style may lay
    // out an editable box differently.
    option.editable = box->isEditable();
    // The width of the box itself would be too much, as the frame and the arrow take their share.
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

TEST(SerialSettings, EveryChoiceAndALinuxDeviceNameIsShownWhole)
{
    const CProgramFont font;
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00");
    StoreSettings(byId, 0, 0);
    CSerialSettingsDlg dlg;
    ShowAndAnswer(dlg, false, [&](CSerialSettingsDlg& d) {
        // All the boxes with fixed choices. The port box is left out, because its names can be of
        // any length.
        for (const char* name : {"baud", "protocol", "parity", "stopBits", "byteSize", "chipset", "source"}) {
            QComboBox* box = Box(d, name);
            // Every item is measured and not just the current one, so a choice the user has yet to
            // make fits as well.
            for (const QString& item : Items(box))
                EXPECT_LE(box->fontMetrics().horizontalAdvance(item), TextRoom(box))
                    << name << " " << item.toStdString();
        }
        QComboBox* port = Box(d, "port");
        // For the port only an ordinary device name must fit; longer ones depend on the tooltips.
        EXPECT_LE(port->fontMetrics().horizontalAdvance(QStringLiteral("/dev/ttyUSB10")), TextRoom(port));
        // Too long for any small screen: said whole in the tooltips of the box and of the item.
        EXPECT_EQ(port->currentText(), byId);
        EXPECT_EQ(port->toolTip(), byId);
        // The item has its own tooltip because the one of the box does not tell the entries of the
        // open list apart.
        EXPECT_EQ(port->itemData(port->currentIndex(), Qt::ToolTipRole).toString(), byId);
        // Every part still on the screen.
        EXPECT_LE(d.sizeHint().height(), 320);
        // TERVION_WINDOW_PNG=DIR keeps what was shown, to be looked at.
        if (const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG"); !dir.isEmpty())
            d.grab().save(QDir(dir).filePath(QStringLiteral("serialsettings.png")));
    });
}

TEST(SerialSettings, FitsTheNarrowScreenEvenWithALongDeviceName)
{
    // The widths depend on the font, so the test measures with the one the program uses.
    const CProgramFont font;

    StoreSettings(QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0"),
                  0, 0);
    CSerialSettingsDlg dlg;
    ShowAndAnswer(dlg, false, [](CSerialSettingsDlg& d) {
        // The first check says how far the layout can shrink, the second how wide the dialog
        // really came up. A box that grew with its longest entry would break them.
        EXPECT_LE(d.minimumSizeHint().width(), 240);
        EXPECT_LE(d.width(), 240);
    });
}

} // namespace
