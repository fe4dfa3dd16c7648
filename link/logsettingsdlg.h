// The "LogSettings" dialog: record switch and rate per sentence type, and three profiles that fill
// in typical combinations. The main window keeps one for its whole life; its rates are what the
// NMEA log asks line by line.
#pragma once

#include <QDialog>
#include <array>

#include "link/logrates.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class CLogSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // Reads the stored rates and starts the counters at 0.
    explicit CLogSettingsDlg(QWidget* parent = nullptr);

    CLogRates& Rates() { return m_rates; }
    const CLogRates& Rates() const { return m_rates; }

    // "Ok": takes the controls, works out the rates and stores them; the counters go on. A rate
    // box of a recorded type holding a negative number keeps the dialog open with a message.
    void accept() override;

protected:
    // Every showing starts from the current values, so a cancelled edit leaves no trace.
    void showEvent(QShowEvent* event) override;

private:
    void ToControls();
    void ApplyProfile(int index);

    CLogRates m_rates;
    // By SentenceType.
    std::array<QCheckBox*, CLogRates::kTypes> m_record{};
    std::array<QComboBox*, CLogRates::kTypes> m_rate{};
    QCheckBox* m_pOthers = nullptr;
    QComboBox* m_pOthersRate = nullptr;
    QComboBox* m_pProfile = nullptr;
};
