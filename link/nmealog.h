// The NMEA log file: the received lines the rates select, written exactly as they came. Logging
// is on exactly while the file is open.
#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

#include "link/consumers.h"

class CLogRates;

class CNMEALog : public ILogSink {
public:
    // rates: the decisions, owned by the LogSettings dialog; it must outlive the log.
    explicit CNMEALog(CLogRates& rates);
    ~CNMEALog() override;
    CNMEALog(const CNMEALog&) = delete;
    CNMEALog& operator=(const CNMEALog&) = delete;

    // "Create New..." once the user has answered its save dialog: chosen is the file, or nothing
    // when the dialog was cancelled. Creates the file and resets the counters; a cancelled dialog
    // resets the counters too. A file that cannot be created leaves them as they were and returns
    // false with "Failed to create log file." in *error (to show with the caption "ERROR").
    // Returns whether logging has started; *error stays untouched when nothing failed.
    bool CreateNew(const std::optional<QString>& chosen, QString* error);

    // Opens path as the log (an existing file is emptied); a log already open is closed first.
    // False, with "Failed to create log file." in *error, when it cannot be created.
    bool Create(const QString& path, QString* error);
    // "Stop Logging": closes the file.
    void Stop();
    QString Path() const { return m_file.isOpen() ? m_file.fileName() : QString(); }

    // Called once when a write fails (disk full, the file-size limit, the file removed, an I/O
    // error); logging has stopped by then, and the message ends with the reason. What was
    // written before stays in the file, up to the byte that did not fit.
    void SetFailureHandler(std::function<void(const QString& message)> handler)
    {
        m_onFailure = std::move(handler);
    }

    bool IsLogging() const override { return m_file.isOpen(); }
    bool Decide(int sentenceType, bool gsvMore, double epoch) override;
    // The bytes as received, line end included; nothing added, nothing converted.
    void Write(std::string_view bytes) override;

private:
    void Fail(const QString& reason);

    CLogRates& m_rates;
    QFile m_file;
    std::function<void(const QString&)> m_onFailure;
};
