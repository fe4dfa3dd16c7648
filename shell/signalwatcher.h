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

signals:
    void Terminate(int signalNumber);

private:
    void OnReadable();
    QSocketNotifier* m_pNotifier = nullptr;
};
