// "Edit Waypoints...": adds, changes and removes waypoints of a working copy of the list. Only OK
// hands the copy back; the caller replaces the store's list with it and saves.
//
//     CEditWaypointsDlg dialog(store.List(), format, window);
//     dialog.ShowPosition(proposal); // the map's cursor, the fix, or 0/0
//     if (dialog.exec() == QDialog::Accepted) store.Replace(dialog.List());
//
// The upper number field holds the latitude (the easting in UTM), the lower one the longitude
// (the northing). A field that holds no number, or a radius below 0, is refused with a message
// naming it, and nothing is added or changed; a name may be empty or repeated.
//
// The list is a view on the copy and computes its texts only for the rows it shows, so tens of
// thousands of waypoints open and scroll at once.
#pragma once

#include <QDialog>
#include <QString>

#include "geo/coordformat.h"
#include "geo/position.h"
#include "waypoints/waypoint.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class QWidget;

class CEditWaypointsDlg : public QDialog {
    Q_OBJECT
public:
    // list is copied; format is the one of the fields and of the Position column.
    CEditWaypointsDlg(const CWaypointList& list, CoordFormat format, QWidget* parent = nullptr);
    ~CEditWaypointsDlg() override;

    // Puts position into the number fields (and the hemisphere choices or the zone).
    void ShowPosition(const CPosition& position);

    // The working copy, head first, as Add, Update and Remove left it.
    CWaypointList List() const;
    qsizetype Count() const;
    // The description the next Add or Update gives its waypoint.
    const QString& Description() const { return m_strDescription; }

private:
    class CRows;

    void OnAdd();
    void OnUpdate();
    void OnRemove();
    void OnDescription();
    void OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    // The fields read into waypoint; false (and a message naming the field, and waypoint
    // unchanged) when one of them is refused. action ends the message ("Nothing was added.").
    bool ReadFields(CWaypoint& waypoint, const QString& action);
    void ShowWaypoint(int row);
    // The selected row, or -1.
    int MarkedRow() const;
    void EnableRowButtons(bool on);
    void Refuse(QWidget* field, const QString& text, const QString& action);

    CoordFormat m_format;
    QString m_strDescription;
    // A name too long for the field is shown cut; while the field still shows that cut text, the
    // whole name is what it means.
    QString m_strWholeName;
    QString m_strShownName;
    bool m_bRemoving = false;

    CRows* m_pRows = nullptr;
    QTreeView* m_pList = nullptr;
    QLineEdit* m_pName = nullptr;
    QLabel* m_pUpperLabel = nullptr;
    QLabel* m_pLowerLabel = nullptr;
    QLineEdit* m_pUpper = nullptr; // latitude, or easting in UTM (1004)
    QLineEdit* m_pLower = nullptr; // longitude, or northing in UTM (1003)
    QComboBox* m_pNorthSouth = nullptr;
    QComboBox* m_pEastWest = nullptr;
    QLabel* m_pZoneLabel = nullptr;
    QLineEdit* m_pZone = nullptr;
    QComboBox* m_pRadius = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pRemove = nullptr;
};
