/*
 * Edits a stored offset through a modal text field. Each exec() refills the field from the stored
 * number, and both buttons end in done(), which alone writes typed text back. The caller therefore
 * sets offset and unit before exec() and reads the offset afterwards.
 */
#include "instruments/correctiondlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/numtext.h"

CCorrectionDlg::CCorrectionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("correctionDialog");
    setWindowTitle("Correction");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Offset:", this);
    m_pOffset = new QLineEdit(this);
    m_pOffset->setObjectName("offset");
    m_pOffset->setMaximumWidth(80);
    label->setBuddy(m_pOffset);
    // The altimeter shows metres or feet; a number without its unit invites the wrong one.
    m_pUnit = new QLabel(this);
    m_pUnit->setObjectName("unit");
    row->addWidget(label);
    row->addWidget(m_pOffset);
    row->addWidget(m_pUnit);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    // Enter in the field presses OK and so passes the same check in done().
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Changes the label only; the offset is not converted, so both must be set in the same unit.
void CCorrectionDlg::SetUnit(const QString& unit) { m_pUnit->setText(unit); }

int CCorrectionDlg::exec()
{
    // As the numeric exchange shows a double: 15 significant digits.
    m_pOffset->setText(QString::fromStdString(tervion::Format("%.15g", m_dOffset)));
    // With the old number selected, the first key typed replaces it.
    m_pOffset->selectAll();
    m_pOffset->setFocus();
    return QDialog::exec();
}

void CCorrectionDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        double value = 0.0;
        if (!tervion::ScanDouble(m_pOffset->text().toStdString(), value)) {
            // Not a number: the dialog stays open on the field, nothing is taken.
            m_pOffset->selectAll();
            m_pOffset->setFocus();
            return;
        }
        // Stored before the base call ends exec(). Cancel skips this, so the next exec() shows the
        // old offset again.
        m_dOffset = value;
    }
    QDialog::done(result);
}
