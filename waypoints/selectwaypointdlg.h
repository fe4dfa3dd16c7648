// "Select Waypoint...": the waypoint list with name and position, the description of the row
// chosen, and the choice of the navigation target.
#pragma once

#include <QDialog>

#include "geo/coordformat.h"
#include "waypoints/waypoint.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSelectWaypointDlg : public QDialog {
    Q_OBJECT
public:
    // current is the target now (or nullptr); it is not preselected, only kept when the user
    // chooses nothing. The list must outlive the dialog.
    CSelectWaypointDlg(const CWaypointList& list, const CWaypoint* current, CoordFormat format,
                       QWidget* parent = nullptr);

    // After exec(): the target to navigate to. The waypoint of the row chosen when the dialog
    // was confirmed with one; nullptr after "Clear"; otherwise (OK with no row, Escape, closing)
    // the current target unchanged. The main window passes it to CNavigation::SetTarget either way.
    const CWaypoint* Selected() const { return m_pSelected; }
    // The row last chosen, counted from the head of the list; -1 for none.
    int SelectedIndex() const { return m_nSelected; }

    void accept() override;
    void reject() override;

private:
    void OnSelectionChanged();
    void OnDoubleTap(QTreeWidgetItem* item);
    void OnClear();

    const CWaypointList& m_list;
    const CWaypoint* m_pCurrent;
    const CWaypoint* m_pSelected;
    CoordFormat m_format;
    int m_nSelected = -1;
    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pDescription = nullptr;
    QPushButton* m_pClear = nullptr;
};
