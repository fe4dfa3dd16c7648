// Turns SIGTERM and SIGINT (a logout, a stopped kiosk service, Ctrl+C) into a Qt signal, so the
// program ends as "Quit Tervion" does and writes its settings.
#pragma once

#include <QObject>

class QSocketNotifier;

class CSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit CSignalWatcher(QObject* parent = nullptr);
    ~CSignalWatcher() override;

    // Keeps SIGXFSZ from ending the program: a write past the file-size limit (ulimit -f) then
    // fails with EFBIG, and the code that wrote says so. Holds for every thread (the sound
    // client's too); call it first thing in main.
    static void SurviveFileSizeLimit();

signals:
    void Terminate(int signalNumber);

private:
    void OnReadable();
    QSocketNotifier* m_pNotifier = nullptr;
};
