// The file an import reads away from the window: opened without waiting, so that a FIFO without a
// writer reads as empty instead of holding the open for ever, and read so that a cancel ends any
// wait for more bytes at once.
#pragma once

#include <QIODevice>
#include <QString>

#include <atomic>

class CImportSource : public QIODevice {
public:
    // cancel must outlive the source; once it is true every read fails.
    CImportSource(QString path, const std::atomic<bool>& cancel);
    ~CImportSource() override;
    CImportSource(const CImportSource&) = delete;
    CImportSource& operator=(const CImportSource&) = delete;

    // Reading only.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString m_strPath;
    const std::atomic<bool>& m_bCancel;
    int m_fd = -1;
};
