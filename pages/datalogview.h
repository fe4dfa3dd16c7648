// The "Data" page: a monitor of the raw sentences as they arrive, newest at the top, with a
// filter by sentence type and a bounded history.
#pragma once

#include <memory>
#include <string_view>

#include <QString>
#include <QWidget>

#include "link/consumers.h"
#include "platform/timesource.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class CDataLogView : public QWidget, public IMonitorSink {
    Q_OBJECT
public:
    static constexpr int kTrimInterval = 4000; // ms

    // The trim timer runs on time's clock and starts at once.
    explicit CDataLogView(QWidget* parent = nullptr, platform::ITimeSource& time = platform::RealTime());
    ~CDataLogView() override;

    // IMonitorSink
    bool Shows(int sentenceType) const override;
    void AddLine(std::string_view line) override;

    // Lines kept after a trim: 16, 32, 64, 128 or 256.
    int HistoryLimit() const;

    // The monitor text of one received line: the line end removed, 8-bit bytes as Latin-1,
    // control bytes by name ("<ESC>", "<DEL>") and the C1 range in hex ("<9B>").
    static QString DisplayText(std::string_view line);

    const platform::ITimer& TrimTimer() const { return *m_pTrimTimer; }

public slots:
    // Cuts the monitor back to the newest HistoryLimit() lines; runs on the timer.
    void TrimHistory();
    void OnClear();

private slots:
    // Takes every control's value into the fields at once; the next line sees the new filter.
    void UpdateData();

private:
    void ScrollToTop();

    // Not stored between runs: every start shows only "others", limit 16.
    int m_nHistory = 0;
    bool m_bShowGGA = false;
    bool m_bShowGSA = false;
    bool m_bShowGSV = false;
    bool m_bShowOthers = true;
    bool m_bShowRMC = false;
    bool m_bShowVTG = false;

    QPlainTextEdit* m_pMonitor = nullptr;
    QPushButton* m_pClear = nullptr;
    QComboBox* m_pHistory = nullptr;
    QCheckBox* m_pCheckGGA = nullptr;
    QCheckBox* m_pCheckRMC = nullptr;
    QCheckBox* m_pCheckVTG = nullptr;
    QCheckBox* m_pCheckGSV = nullptr;
    QCheckBox* m_pCheckGSA = nullptr;
    QCheckBox* m_pCheckOthers = nullptr;

    std::unique_ptr<platform::ITimer> m_pTrimTimer;
};
