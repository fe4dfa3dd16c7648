#include "link/serialsettingsdlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "platform/registrykey.h"
#include "platform/shorttext.h"

namespace {

const QString kKey = QStringLiteral("Software\\Tervion\\SerialPort");

constexpr std::array<int, CSerialSettingsDlg::kBaudRateCount> kBaudRates = {4800,   9600,  14400, 19200,
                                                                            38400,  56000, 57600, 115200,
                                                                            128000, 256000};

const char* const kBaudItems[] = {"4800",  "9600",  "14400",  "19200",  "38400",
                                  "56000", "57600", "115200", "128000", "256000"};
const char* const kProtocolItems[] = {"NMEA"};
const char* const kParityItems[] = {"NoParity", "EvenParity", "OddParity", "MarkParity", "SpaceParity"};
const char* const kStopBitItems[] = {"OneBit", "One5Bit", "TwoBits"};
const char* const kByteSizeItems[] = {"8", "7"};
const char* const kChipsetItems[] = {"unspecified", "SIRF", "EVERMORE", "CMC"};
constexpr int kChipsetCount = static_cast<int>(std::size(kChipsetItems));
// In the order of SourceKind.
const char* const kSourceItems[] = {"Serial port", "gpsd", "TCP client", "UDP"};
constexpr int kSourceCount = static_cast<int>(std::size(kSourceItems));
// The stored names of each network source's host and port (index kind - 1).
const char* const kHostNames[] = {"GpsdHost", "TcpHost", nullptr};
const char* const kPortNames[] = {"GpsdPort", "TcpPort", "UdpPort"};
const char* const kDefaultHosts[] = {"localhost", "localhost", ""};
constexpr int kDefaultPorts[] = {kGpsdDefaultPort, kUdpDefaultPort, kUdpDefaultPort};

// Three boxes side by side on a 240-pixel screen: they share the width instead of growing to
// their longest item (a device path can be very long) or to the style's generous minimum.
void Narrow(QComboBox* box, int minimumWidth)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(3);
    box->setMinimumWidth(minimumWidth);
}

template <size_t N>
QComboBox* MakeList(QWidget* parent, const char* name, const char* const (&items)[N])
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const char* item : items) box->addItem(QLatin1String(item));
    Narrow(box, 44);
    return box;
}

QLabel* Label(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QLatin1String(text));
    label->setBuddy(buddy);
    return label;
}

// A 4-byte integer from the store; a value of any other size is as good as missing.
bool ReadInt(CRegistryKey& key, const char* name, int& value)
{
    int stored = 0;
    qsizetype size = sizeof stored;
    if (!key.ReadBinary(QLatin1String(name), &stored, size) || size != sizeof stored) return false;
    value = stored;
    return true;
}

int Rank(const QString& path)
{
    static const char* const kinds[] = {"/dev/ttyUSB", "/dev/ttyACM", "/dev/serial", "/dev/ttyAMA", "/dev/ttyS"};
    for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i)
        if (path.startsWith(QLatin1String(kinds[i]))) return i;
    return static_cast<int>(std::size(kinds));
}

// "/dev/ttyUSB10" -> stem "/dev/ttyUSB", number 10; no trailing digits -> number -1.
void Split(const QString& path, QString& stem, qlonglong& number)
{
    qsizetype digits = path.size();
    while (digits > 0 && path[digits - 1].isDigit()) --digits;
    stem = path.left(digits);
    bool ok = false;
    number = path.mid(digits).toLongLong(&ok);
    if (!ok) number = -1;
}

bool PortBefore(const QString& a, const QString& b)
{
    const int ra = Rank(a), rb = Rank(b);
    if (ra != rb) return ra < rb;
    QString sa, sb;
    qlonglong na, nb;
    Split(a, sa, na);
    Split(b, sb, nb);
    if (sa != sb) return sa < sb;
    if (na != nb) return na < nb;
    return a < b;
}

} // namespace

CSerialSettingsDlg::CSerialSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Open Serial Port"));

    m_pSource = MakeList(this, "source", kSourceItems);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(Label("Source:", m_pSource));
    sourceRow->addWidget(m_pSource, 1);

    m_pNetwork = new QGroupBox(QStringLiteral("Network"), this);
    m_pHost = new QLineEdit(m_pNetwork);
    m_pHost->setObjectName(QStringLiteral("host"));
    m_pNetPort = new QSpinBox(m_pNetwork);
    m_pNetPort->setObjectName(QStringLiteral("netPort"));
    m_pNetPort->setRange(1, 65535);
    auto* networkGrid = new QGridLayout(m_pNetwork);
    m_pHostLabel = Label("Host:", m_pHost);
    networkGrid->addWidget(m_pHostLabel, 0, 0);
    networkGrid->addWidget(Label("Port:", m_pNetPort), 0, 1);
    networkGrid->addWidget(m_pHost, 1, 0);
    networkGrid->addWidget(m_pNetPort, 1, 1);
    networkGrid->setColumnStretch(0, 3);
    networkGrid->setColumnStretch(1, 1);
    connect(m_pSource, &QComboBox::currentIndexChanged, this, &CSerialSettingsDlg::ShowSource);

    auto* mandatory = new QGroupBox(QStringLiteral("Mandatory Options"), this);
    m_pMandatory = mandatory;
    m_pPort = new QComboBox(mandatory);
    m_pPort->setObjectName(QStringLiteral("port"));
    m_pPort->setEditable(true);
    // What is typed stays what is typed: no new list entries, and no completion, which would
    // turn a typed "/dev/ttyS1" into the listed "/dev/ttyS10" or change the case of a name.
    m_pPort->setInsertPolicy(QComboBox::NoInsert);
    m_pPort->setCompleter(nullptr);
    Narrow(m_pPort, 60);
    m_pBaud = MakeList(mandatory, "baud", kBaudItems);
    m_pProtocol = MakeList(mandatory, "protocol", kProtocolItems);

    // Linux device names are long ("/dev/ttyUSB0"): the port has a row of its own, and the whole
    // name of a longer one ("/dev/serial/by-id/...") is its tooltip.
    connect(m_pPort, &QComboBox::currentTextChanged, m_pPort, &QWidget::setToolTip);
    auto* mandatoryGrid = new QGridLayout(mandatory);
    mandatoryGrid->setVerticalSpacing(2);
    mandatoryGrid->addWidget(Label("Serial Port:", m_pPort), 0, 0, 1, 2);
    mandatoryGrid->addWidget(m_pPort, 1, 0, 1, 2);
    mandatoryGrid->addWidget(Label("Baud Rate:", m_pBaud), 2, 0);
    mandatoryGrid->addWidget(Label("Protocol:", m_pProtocol), 2, 1);
    mandatoryGrid->addWidget(m_pBaud, 3, 0);
    mandatoryGrid->addWidget(m_pProtocol, 3, 1);
    mandatoryGrid->setColumnStretch(0, 1);
    mandatoryGrid->setColumnStretch(1, 1);

    auto* advanced = new QGroupBox(QStringLiteral("Advanced Options"), this);
    m_pChipset = MakeList(advanced, "chipset", kChipsetItems);
    m_pParity = MakeList(advanced, "parity", kParityItems);
    m_pStopBits = MakeList(advanced, "stopBits", kStopBitItems);
    m_pByteSize = MakeList(advanced, "byteSize", kByteSizeItems);
    // The connection always runs 8 data bits, no parity, one stop bit: shown, not chosen.
    m_pParity->setEnabled(false);
    m_pStopBits->setEnabled(false);
    m_pByteSize->setEnabled(false);

    // Two boxes a row, so that every choice is read whole ("SpaceParity", "OneBit"); the byte
    // size, one digit, shares the chipset's row.
    auto* advancedGrid = new QGridLayout(advanced);
    advancedGrid->setVerticalSpacing(2);
    advancedGrid->addWidget(Label("Receiver Chipset:", m_pChipset), 0, 0);
    advancedGrid->addWidget(Label("ByteSize:", m_pByteSize), 0, 1);
    advancedGrid->addWidget(m_pChipset, 1, 0);
    advancedGrid->addWidget(m_pByteSize, 1, 1);
    advancedGrid->addWidget(Label("Parity:", m_pParity), 2, 0);
    advancedGrid->addWidget(Label("StopBit:", m_pStopBits), 2, 1);
    advancedGrid->addWidget(m_pParity, 3, 0);
    advancedGrid->addWidget(m_pStopBits, 3, 1);
    advancedGrid->setColumnStretch(0, 1);
    advancedGrid->setColumnStretch(1, 1);

    // Our own row rather than a button box, which would reorder the buttons per desktop.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    m_pDefault = new QPushButton(QStringLiteral("Default"), this);
    m_pDefault->setObjectName(QStringLiteral("defaults"));
    m_pDefault->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    for (QPushButton* button : {ok, m_pDefault, cancel}) {
        // Below the style's usual 80 pixels, or the three would not fit side by side.
        button->setMinimumWidth(50);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pDefault, &QPushButton::clicked, this, &CSerialSettingsDlg::OnDefault);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(m_pDefault);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(sourceRow);
    layout->addWidget(mandatory);
    layout->addWidget(m_pNetwork);
    layout->addWidget(advanced);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The handheld's 139 x 153 dialog units, widened to the 240-pixel screen so that three boxes
    // side by side still show their items.
    resize(236, 282);

    Load();
    FillControls();
}

int CSerialSettingsDlg::BaudRate() const { return BaudRateOf(m_nBaud); }

int CSerialSettingsDlg::BaudRateOf(int index)
{
    return index >= 0 && index < kBaudRateCount ? kBaudRates[static_cast<size_t>(index)] : 0;
}

QStringList CSerialSettingsDlg::OrderPorts(QStringList ports)
{
    std::sort(ports.begin(), ports.end(), PortBefore);
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

QStringList CSerialSettingsDlg::SystemPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (!info.systemLocation().isEmpty()) ports << info.systemLocation();
    // The Raspberry Pi's stable names for its UARTs are links, which the enumeration skips.
    for (const char* alias : {"/dev/serial0", "/dev/serial1"})
        if (QFileInfo::exists(QLatin1String(alias))) ports << QLatin1String(alias);
    return OrderPorts(ports);
}

QString CSerialSettingsDlg::DefaultPort()
{
    const QStringList ports = SystemPorts();
    return ports.isEmpty() ? QStringLiteral("/dev/ttyUSB0") : ports.first();
}

void CSerialSettingsDlg::Load()
{
    const QString defaultPort = DefaultPort();
    m_strPort = defaultPort;
    m_nBaud = m_nProtocol = m_nParity = m_nByteSize = m_nStopBits = m_nChipset = 0;

    CRegistryKey key(kKey, true);
    // Written back when missing, so the store always names a device.
    m_strPort = key.ReadString(QStringLiteral("ComPort"), defaultPort);

    int baud = 0;
    m_bConfigured = ReadInt(key, "BaudRate", baud);
    // A stored index outside the table (an edited or damaged file) would leave the connection
    // without a baud rate; the first rate is the safe guess.
    m_nBaud = baud >= 0 && baud < kBaudRateCount ? baud : 0;

    int chipset = 0;
    ReadInt(key, "Chipset", chipset);
    m_nChipset = chipset >= 0 && chipset < kChipsetCount ? chipset : 0;

    // Not written back when missing: a store that never had it keeps its bytes.
    m_bAllSystems = true;
    key.ReadFlag(QStringLiteral("AllSystems"), m_bAllSystems);

    // The network sources came later: none of their values is written back when missing, so a
    // store of a serial user keeps its bytes and means what it meant.
    int source = 0;
    m_bSourceStored = ReadInt(key, "Source", source);
    m_source = source >= 0 && source < kSourceCount ? static_cast<SourceKind>(source) : SourceKind::Serial;
    for (int i = 0; i < 3; ++i) {
        m_strHost[i] = QLatin1String(kDefaultHosts[i]);
        // Only beside a stored source, which is stored with them: ReadString writes a missing
        // value back.
        if (kHostNames[i] && m_bSourceStored) {
            const QString host = key.ReadString(QLatin1String(kHostNames[i]), m_strHost[i]).trimmed();
            if (!host.isEmpty()) m_strHost[i] = host;
        }
        int port = 0;
        m_nNetPort[i] = ReadInt(key, kPortNames[i], port) && port >= 1 && port <= 65535 ? port : kDefaultPorts[i];
    }
}

CSourceAddress CSerialSettingsDlg::NetworkAddress() const
{
    CSourceAddress address;
    address.kind = m_source;
    if (m_source == SourceKind::Serial) return address;
    const int i = static_cast<int>(m_source) - 1;
    address.host = m_strHost[i].toStdString();
    address.port = m_nNetPort[i];
    return address;
}

QString CSerialSettingsDlg::SourceText() const
{
    return QString::fromStdString(DescribeSource(NetworkAddress()));
}

void CSerialSettingsDlg::KeepShownAddress()
{
    if (m_nShownKind < 1) return;
    m_strShownHost[m_nShownKind - 1] = m_pHost->text().trimmed();
    m_nShownPort[m_nShownKind - 1] = m_pNetPort->value();
}

void CSerialSettingsDlg::ShowSource(int index)
{
    KeepShownAddress();
    m_nShownKind = std::max(0, index);
    const bool network = m_nShownKind > 0;
    m_pMandatory->setVisible(!network);
    m_pNetwork->setVisible(network);
    if (!network) return;
    const int i = m_nShownKind - 1;
    const bool hasHost = kHostNames[i] != nullptr;
    m_pHost->setVisible(hasHost);
    m_pHostLabel->setVisible(hasHost);
    m_pHost->setText(m_strShownHost[i]);
    m_pNetPort->setValue(m_nShownPort[i]);
    m_pNetwork->setTitle(QLatin1String(i == 2 ? "Listen" : "Server"));
}

void CSerialSettingsDlg::SetAllSystems(bool on)
{
    m_bAllSystems = on;
    CRegistryKey key(kKey, true);
    key.WriteFlag(QStringLiteral("AllSystems"), on);
}

void CSerialSettingsDlg::Store()
{
    CRegistryKey key(kKey, true);
    key.WriteString(QStringLiteral("ComPort"), m_strPort);
    key.Write(QStringLiteral("BaudRate"), m_nBaud);
    key.Write(QStringLiteral("Chipset"), m_nChipset);
    if (m_source == SourceKind::Serial && !m_bSourceStored) return;
    m_bSourceStored = true;
    key.Write(QStringLiteral("Source"), static_cast<int>(m_source));
    for (int i = 0; i < 3; ++i) {
        if (kHostNames[i]) key.WriteString(QLatin1String(kHostNames[i]), m_strHost[i]);
        key.Write(QLatin1String(kPortNames[i]), m_nNetPort[i]);
    }
}

void CSerialSettingsDlg::FillControls()
{
    // Listed afresh each time: a receiver may have been plugged in since the last showing.
    QStringList ports = SystemPorts();
    // A stored name of megabytes (a damaged or hostile file) is shown cut; OK keeps it whole
    // unless the user changed it.
    m_strShownPort = platform::ShownLine(m_strPort);
    if (!m_strPort.isEmpty() && !ports.contains(m_strPort)) ports << m_strShownPort;
    m_pPort->clear();
    m_pPort->addItems(ports);
    for (int i = 0; i < m_pPort->count(); ++i) m_pPort->setItemData(i, m_pPort->itemText(i), Qt::ToolTipRole);
    const int found = m_pPort->findText(m_strShownPort, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_pPort->setCurrentIndex(found);
    else
        m_pPort->setEditText(m_strShownPort);

    m_pBaud->setCurrentIndex(m_nBaud);
    m_pProtocol->setCurrentIndex(m_nProtocol);
    m_pParity->setCurrentIndex(m_nParity);
    m_pStopBits->setCurrentIndex(m_nStopBits);
    m_pByteSize->setCurrentIndex(m_nByteSize);
    m_pChipset->setCurrentIndex(m_nChipset);

    for (int i = 0; i < 3; ++i) {
        m_strShownHost[i] = platform::ShownLine(m_strHost[i]);
        m_nShownPort[i] = m_nNetPort[i];
    }
    m_nShownKind = -1; // nothing of the boxes to keep yet
    m_pSource->setCurrentIndex(static_cast<int>(m_source));
    ShowSource(static_cast<int>(m_source));
}

int CSerialSettingsDlg::exec()
{
    FillControls();
    return QDialog::exec();
}

void CSerialSettingsDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // Surrounding blanks are never part of a device name; everything else is used as typed.
        const QString typed = m_pPort->currentText();
        if (typed != m_strShownPort || m_strShownPort == m_strPort) m_strPort = typed.trimmed();
        m_nBaud = std::max(0, m_pBaud->currentIndex());
        m_nProtocol = std::max(0, m_pProtocol->currentIndex());
        m_nParity = std::max(0, m_pParity->currentIndex());
        m_nStopBits = std::max(0, m_pStopBits->currentIndex());
        m_nByteSize = std::max(0, m_pByteSize->currentIndex());
        m_nChipset = std::max(0, m_pChipset->currentIndex());
        KeepShownAddress();
        m_source = static_cast<SourceKind>(std::max(0, m_pSource->currentIndex()));
        for (int i = 0; i < 3; ++i) {
            // An emptied host box means the default, a host name is never blank.
            if (m_strShownHost[i] != platform::ShownLine(m_strHost[i]))
                m_strHost[i] = m_strShownHost[i].isEmpty() ? QLatin1String(kDefaultHosts[i]) : m_strShownHost[i];
            m_nNetPort[i] = m_nShownPort[i];
        }
        m_bConfigured = true;
        Store();
    }
    QDialog::done(result);
}

void CSerialSettingsDlg::OnDefault()
{
    const QString port = DefaultPort();
    const int found = m_pPort->findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_pPort->setCurrentIndex(found);
    else
        m_pPort->setEditText(port);
    m_pBaud->setCurrentIndex(0);
    m_pProtocol->setCurrentIndex(0);
    m_pChipset->setCurrentIndex(0);
    m_nShownKind = -1;
    for (int i = 0; i < 3; ++i) {
        m_strShownHost[i] = QLatin1String(kDefaultHosts[i]);
        m_nShownPort[i] = kDefaultPorts[i];
    }
    m_pSource->setCurrentIndex(0);
    ShowSource(0);
}
