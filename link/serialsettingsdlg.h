// The receiver settings and the "Open Serial Port" dialog that edits them: which source (a serial
// port, gpsd, a TCP server, UDP datagrams), which device and baud rate or which host and port,
// which receiver chipset. The main frame owns one for its whole life; the constructor
// loads the stored choices, exec() shows them and OK stores them again. The same key holds
// whether the sentences of every satellite system are read, which the GPS menu switches.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "link/netsource.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CSerialSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // Chipset indexes as the "Receiver Chipset:" box lists them.
    enum Chipset { ChipsetUnspecified = 0, ChipsetSiRF = 1, ChipsetEverMore = 2, ChipsetCMC = 3 };
    static constexpr int kBaudRateCount = 10;

    explicit CSerialSettingsDlg(QWidget* parent = nullptr);

    // Modal. Fills the boxes from the current choices; returns QDialog::Accepted (1) after OK,
    // when the choices have been taken from the boxes and stored, else QDialog::Rejected (0) with
    // nothing changed.
    int exec() override;

    // True once a baud rate was found in the store or the dialog was confirmed with OK.
    bool IsConfigured() const { return m_bConfigured; }
    // The device to open, as chosen or typed ("/dev/ttyUSB0", "/tmp/gps").
    QString PortName() const { return m_strPort; }
    // 0-9, always inside the table.
    int BaudIndex() const { return m_nBaud; }
    // 4800 ... 256000 baud.
    int BaudRate() const;
    // Where the lines come from; a store that never named one means the serial port.
    SourceKind Source() const { return m_source; }
    // The gpsd, TCP or UDP source as chosen (for the serial port: kind Serial, nothing else).
    CSourceAddress NetworkAddress() const;
    // A network source for the messages: "gpsd at localhost:2947".
    QString SourceText() const;

    // 0 unspecified, 1 SiRF, 2 EverMore, 3 CMC.
    int Chipset() const { return m_nChipset; }
    bool IsSiRF() const { return m_nChipset == ChipsetSiRF; }

    // "All Satellite Systems": the fix and satellite sentences of every talker are read, not only
    // GPS's. On when the store does not say otherwise, so that a receiver of today just works.
    bool AllSystems() const { return m_bAllSystems; }
    // A menu item rather than a box of the dialog: stored at once, whatever the dialog does.
    void SetAllSystems(bool on);

    // The baud rate of a table index, 0 outside the table.
    static int BaudRateOf(int index);
    // The serial devices of this system as full paths, USB receivers first.
    static QStringList SystemPorts();
    // The first device of SystemPorts(), or /dev/ttyUSB0 when there is none.
    static QString DefaultPort();
    // Orders device paths the way SystemPorts() lists them: USB and ACM adapters, the board's
    // serial alias, its UARTs, then the rest; numbers in natural order (ttyUSB2 before ttyUSB10).
    static QStringList OrderPorts(QStringList ports);

protected:
    void done(int result) override;

private:
    void Load();
    void Store();
    void FillControls();
    void OnDefault();
    void ShowSource(int index);
    void KeepShownAddress();

    bool m_bConfigured = false;
    QString m_strPort;
    QString m_strShownPort; // m_strPort as the port box shows it
    int m_nBaud = 0;
    int m_nProtocol = 0;
    int m_nParity = 0;
    int m_nByteSize = 0;
    int m_nStopBits = 0;
    int m_nChipset = 0;
    bool m_bAllSystems = true;
    SourceKind m_source = SourceKind::Serial;
    bool m_bSourceStored = false; // the store names a source: keep writing it
    // Host and port of gpsd, TCP and UDP (index kind - 1); UDP has no host.
    QString m_strHost[3];
    int m_nNetPort[3] = {};
    QString m_strShownHost[3]; // as the boxes show them while the dialog is up
    int m_nShownPort[3] = {};
    int m_nShownKind = 0;

    QComboBox* m_pSource = nullptr;
    QGroupBox* m_pMandatory = nullptr;
    QGroupBox* m_pNetwork = nullptr;
    QLabel* m_pHostLabel = nullptr;
    QLineEdit* m_pHost = nullptr;
    QSpinBox* m_pNetPort = nullptr;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pBaud = nullptr;
    QComboBox* m_pProtocol = nullptr;
    QComboBox* m_pParity = nullptr;
    QComboBox* m_pStopBits = nullptr;
    QComboBox* m_pByteSize = nullptr;
    QComboBox* m_pChipset = nullptr;
    QPushButton* m_pDefault = nullptr;
};
