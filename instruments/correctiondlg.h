// The "Correction" dialog: the altimeter's offset, entered in the altimeter's current unit.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

class CCorrectionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCorrectionDlg(QWidget* parent = nullptr);

    // Modal. Shows the offset; after OK (QDialog::Accepted) Offset() is the number entered.
    int exec() override;

    double Offset() const { return m_dOffset; }
    void SetOffset(double offset) { m_dOffset = offset; }
    // The unit the offset is entered in, shown after the field ("m", "feet").
    void SetUnit(const QString& unit);

    // OK takes the field only when it holds a number; otherwise the dialog stays open.
    void done(int result) override;

private:
    double m_dOffset = 0.0;
    QLineEdit* m_pOffset = nullptr; // the edit control 1001
    QLabel* m_pUnit = nullptr;
};
