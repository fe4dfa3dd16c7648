// "Waypoint Description": the free text of a waypoint, edited on its own page of the small screen.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class CWaypointDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    CWaypointDescriptionDlg(const QString& description, QWidget* parent = nullptr);

    // After OK: the text as edited. A description too long to edit whole is shown cut; left as
    // shown, it comes back whole.
    QString Description() const;

private:
    QString m_strWhole;
    QString m_strShown;
    QPlainTextEdit* m_pText = nullptr;
};
