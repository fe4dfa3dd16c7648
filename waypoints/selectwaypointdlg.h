// "Select Waypoint...": the waypoint list with name, position and distance from the fix, the
// description of the row chosen, and the choice of the navigation target. The current target is
// shown in bold; a search field filters the rows as one types; the rows are in list order or
// sorted by name or by distance.
#pragma once

#include <QDialog>

#include <vector>

#include "geo/coordformat.h"
#include "geo/position.h"
#include "geo/units.h"
#include "waypoints/waypoint.h"

class QComboBox;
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

    // The fix to measure distances from; without one (the default) the Distance column stays
    // empty and sorting by distance is not offered.
    void SetPosition(const CPosition& here);
    // The unit of the Distance column (the mileage counter's); the column follows at once.
    void SetDistanceUnits(UnitSystem units);

    // The orders of the "sort" choice.
    enum SortOrder { SortListOrder = 0, SortByName = 1, SortByDistance = 2 };
    void SetSortOrder(SortOrder order);

    void accept() override;
    void reject() override;

private:
    void FillDistances();
    void ApplyFilter();
    void ApplySort();
    // The list index a row stands for.
    static int IndexOf(const QTreeWidgetItem* item);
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
    QLineEdit* m_pSearch = nullptr;
    QComboBox* m_pSort = nullptr;
    bool m_bHasPosition = false;
    CPosition m_here;
    UnitSystem m_units = US_METRIC;
    std::vector<double> m_distances; // metres, by list index
};
