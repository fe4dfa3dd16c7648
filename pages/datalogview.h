// The "Data" page: a monitor of the raw sentences as they arrive, newest at the top, with a
// filter by sentence type and a bounded history.
//
// The lines are kept in a ring of their own, newest first, which a burst can never grow beyond
// kKeepFactor times the history size; the text view shows the ring and takes what came since its
// last refresh at most once every kRefreshInterval, so that a replay running as fast as it can
// costs one insertion and one repaint per interval, not one per line.
#pragma once

#include <deque>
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
    static constexpr int kTrimInterval = 4000;   // ms
    static constexpr int kRefreshInterval = 100; // ms
    // A receiver at one fix a second sends far fewer lines in the four seconds between two trims
    // than this many times the history: at that rate nothing is cut before the trim.
    static constexpr int kKeepFactor = 8;

    // The trim timer runs on time's clock and starts at once.
    explicit CDataLogView(QWidget* parent = nullptr, platform::ITimeSource& time = platform::RealTime());
    ~CDataLogView() override;

    // IMonitorSink
    bool Shows(int sentenceType) const override;
    void AddLine(std::string_view line) override;

    // Lines kept after a trim: 16, 32, 64, 128 or 256.
    int HistoryLimit() const;
    // Most lines held between two trims, however fast they come.
    int Capacity() const { return kKeepFactor * HistoryLimit(); }
    // The lines held, newest first, each as DisplayText made it.
    const std::deque<QString>& HeldLines() const { return m_lines; }

    // The monitor text of one received line: the line end removed, 8-bit bytes as Latin-1,
    // control bytes by name ("<ESC>", "<DEL>") and the C1 range in hex ("<9B>").
    static QString DisplayText(std::string_view line);

    const platform::ITimer& TrimTimer() const { return *m_pTrimTimer; }
    const platform::ITimer& RefreshTimer() const { return *m_pRefreshTimer; }

public slots:
    // Cuts the monitor back to the newest HistoryLimit() lines; runs on the timer.
    void TrimHistory();
    void OnClear();
    // Brings the text view up to the held lines now (the refresh timer does it by itself).
    void Refresh();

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

    std::deque<QString> m_lines; // newest first
    std::size_t m_nUnshown = 0;  // the newest lines not in the text view yet

    std::unique_ptr<platform::ITimer> m_pTrimTimer;
    std::unique_ptr<platform::ITimer> m_pRefreshTimer;
};
