// A dialog with a title band: the title in dark blue bold on the first 22 pixels, a black line
// under it. Subclasses paint what else they need beside their controls in OnDrawExtra.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

class QPainter;

class CHeaderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 22;

    explicit CHeaderDialog(const QString& title, QWidget* parent = nullptr);

    const QString& Title() const { return m_strTitle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // After the band, in the same paint; nothing here.
    virtual void OnDrawExtra(QPainter& painter);

private:
    QString m_strTitle;
    QFont m_titleFont;
};
