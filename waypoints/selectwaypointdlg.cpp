#include "waypoints/selectwaypointdlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "base/numtext.h"
#include "platform/dialogparts.h"
#include "platform/shorttext.h"

namespace {

constexpr int kIndexRole = Qt::UserRole;
constexpr int kDistanceColumn = 2;

QString DistanceText(double metres, UnitSystem units)
{
    const char* unit = units == US_IMPERIAL ? "mi"
                       : units == US_NAUTIC ? "nm"
                       : units == US_METRIC ? "km"
                                            : "m";
    const double d = units::LongLength(metres, units);
    return QString::fromStdString(tervion::Format(d < 1.0       ? "%.3f %s"
                                                  : d < 10000.0 ? "%.1f %s"
                                                                : "%.5g %s",
                                                  d, unit));
}

// Latitude over longitude; in UTM the easting with the zone over the northing, in whole metres
// (centimetres are below what a receiver can tell, and would leave the name no room). One line
// of the position is about as wide as the distance: two fit the screen beside name and distance.
QString PositionText(const CPosition& position, CoordFormat format)
{
    if (format != CF_UTM) {
        std::string text;
        position.Format(text, "\n", format);
        return QString::fromStdString(text);
    }
    double northing = 0.0, easting = 0.0;
    std::string zone;
    position.ToUTM(northing, easting, zone);
    return QString::fromStdString(tervion::Format("%.0f %s\n%.0f", easting, zone.c_str(), northing));
}

} // namespace

CSelectWaypointDlg::CSelectWaypointDlg(const CWaypointList& list, const CWaypoint* current, CoordFormat format,
                                       QWidget* parent)
    : QDialog(parent), m_list(list), m_pCurrent(current), m_pSelected(current), m_format(format)
{
    setObjectName("selectWaypointDialog");
    setWindowTitle("Select Waypoint...");

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("waypointList");
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels({"Name", "Position", "Distance"});
    m_pList->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->headerItem()->setTextAlignment(kDistanceColumn, Qt::AlignRight | Qt::AlignVCenter);
    platform::MakeRowList(*m_pList);
    m_pList->header()->setSectionsMovable(false);
    // The distance is short and what one sorts by: beside the name, before the position.
    m_pList->header()->moveSection(kDistanceColumn, 1);
    // The position in two lines and the distance are shown whole; the name takes the rest and is
    // cut if it must, so that nothing scrolls sideways on the 240-pixel screen.
    m_pList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_pList->header()->setSectionResizeMode(kDistanceColumn, QHeaderView::ResizeToContents);
    m_pList->setTextElideMode(Qt::ElideRight);
    // Rows of two lines: shaded in turn, so that a position's lines are seen to belong together.
    m_pList->setAlternatingRowColors(true);

    // Hidden until a row is chosen.
    m_pDescription = new QLineEdit(this);
    m_pDescription->setObjectName("description");
    m_pDescription->setReadOnly(true);
    m_pDescription->hide();

    // Found by typing a part of the name or the description.
    m_pSearch = new QLineEdit(this);
    m_pSearch->setObjectName("search");
    m_pSearch->setPlaceholderText("Search");
    m_pSearch->setClearButtonEnabled(true);
    m_pSort = new QComboBox(this);
    m_pSort->setObjectName("sort");
    m_pSort->addItems({"List order", "Name", "Distance"});
    m_pSort->setToolTip("Order of the rows");
    m_pSort->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* ok = platform::SmallButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = platform::SmallButton("Cancel", this);
    cancel->setObjectName("cancel");
    connect(cancel, &QPushButton::clicked, this, &CSelectWaypointDlg::reject);
    // Navigation can be stopped without editing the waypoints.
    m_pClear = platform::SmallButton("Clear", this);
    m_pClear->setObjectName("clear");
    m_pClear->setEnabled(current != nullptr);
    connect(ok, &QPushButton::clicked, this, &CSelectWaypointDlg::accept);
    connect(m_pClear, &QPushButton::clicked, this, &CSelectWaypointDlg::OnClear);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pClear);
    auto* find = new QHBoxLayout;
    find->addWidget(m_pSearch, 1);
    find->addWidget(m_pSort);

    auto* layout = new QVBoxLayout(this);
    // Narrow sides: every pixel of the width goes to the list's columns.
    layout->setContentsMargins(2, 6, 2, 6);
    layout->setSpacing(4);
    layout->addLayout(find);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pDescription);
    layout->addLayout(buttons);

    if (!m_list.empty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(m_list.size()));
        int index = 0;
        for (const CWaypoint& waypoint : m_list) {
            // Names come from files of any origin: a megabyte of one would freeze the list.
            auto* row = new QTreeWidgetItem(QStringList{platform::ShownLine(waypoint.m_strName),
                                                        PositionText(waypoint.m_position, m_format)});
            row->setData(0, kIndexRole, index++);
            // The whole name on a tap-and-hold, should the column cut it.
            row->setToolTip(0, row->text(0));
            if (&waypoint == current) {
                QFont bold = row->font(0);
                bold.setBold(true);
                for (int column = 0; column < 3; ++column) row->setFont(column, bold);
                row->setToolTip(0, "The current target: " + row->text(0));
            }
            rows.append(row);
        }
        m_pList->addTopLevelItems(rows);
        QGuiApplication::restoreOverrideCursor();
    }

    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CSelectWaypointDlg::OnSelectionChanged);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CSelectWaypointDlg::OnDoubleTap);
    connect(m_pSearch, &QLineEdit::textChanged, this, &CSelectWaypointDlg::ApplyFilter);
    connect(m_pSort, &QComboBox::currentIndexChanged, this, &CSelectWaypointDlg::ApplySort);
    // Distances need a fix; until SetPosition there is none.
    qobject_cast<QStandardItemModel*>(m_pSort->model())->item(SortByDistance)->setEnabled(false);

    // The whole width of the 240-pixel screen, most of its height for the list.
    resize(236, 280);
}

void CSelectWaypointDlg::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    // A row deselected leaves the last choice standing.
    if (selected.isEmpty()) return;
    const int index = IndexOf(selected.first());
    if (index < 0 || index >= static_cast<int>(m_list.size())) return;
    m_nSelected = index;
    m_pDescription->setText(platform::ShownLine(std::next(m_list.begin(), index)->m_strDescription));
    m_pDescription->setCursorPosition(0);
    m_pDescription->show();
}

void CSelectWaypointDlg::OnDoubleTap(QTreeWidgetItem*)
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) return;
    const int index = IndexOf(selected.first());
    if (index < 0) return;
    m_nSelected = index;
    accept();
}

void CSelectWaypointDlg::OnClear()
{
    m_nSelected = -1;
    m_pSelected = nullptr;
    QDialog::accept();
}

void CSelectWaypointDlg::accept()
{
    m_pSelected = m_pCurrent;
    if (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_list.size()))
        m_pSelected = &*std::next(m_list.begin(), m_nSelected);
    QDialog::accept();
}

void CSelectWaypointDlg::reject()
{
    m_pSelected = m_pCurrent;
    QDialog::reject();
}

int CSelectWaypointDlg::IndexOf(const QTreeWidgetItem* item)
{
    bool ok = false;
    const int index = item->data(0, kIndexRole).toInt(&ok);
    return ok ? index : -1;
}

void CSelectWaypointDlg::SetPosition(const CPosition& here)
{
    m_bHasPosition = true;
    m_here = here;
    m_distances.clear();
    for (const CWaypoint& waypoint : m_list) m_distances.push_back(here.DistanceTo(waypoint.m_position));
    qobject_cast<QStandardItemModel*>(m_pSort->model())->item(SortByDistance)->setEnabled(true);
    FillDistances();
}

void CSelectWaypointDlg::SetDistanceUnits(UnitSystem units)
{
    m_units = units;
    FillDistances();
}

void CSelectWaypointDlg::FillDistances()
{
    if (!m_bHasPosition) return;
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_pList->topLevelItem(row);
        const int index = IndexOf(item);
        if (index < 0 || index >= static_cast<int>(m_distances.size())) continue;
        item->setText(kDistanceColumn, DistanceText(m_distances[static_cast<std::size_t>(index)], m_units));
        item->setTextAlignment(kDistanceColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void CSelectWaypointDlg::SetSortOrder(SortOrder order) { m_pSort->setCurrentIndex(order); }

void CSelectWaypointDlg::ApplyFilter()
{
    const QString wanted = m_pSearch->text().trimmed();
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_pList->topLevelItem(row);
        const int index = IndexOf(item);
        if (index < 0 || index >= static_cast<int>(m_list.size())) continue;
        const CWaypoint& waypoint = *std::next(m_list.begin(), index);
        const bool match = wanted.isEmpty() || waypoint.m_strName.contains(wanted, Qt::CaseInsensitive) ||
                           waypoint.m_strDescription.contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!match);
        // A row that went out of sight is no longer chosen.
        if (!match && item->isSelected()) item->setSelected(false);
    }
}

void CSelectWaypointDlg::ApplySort()
{
    const int order = m_pSort->currentIndex();
    QTreeWidgetItem* chosen = m_pList->currentItem();
    QList<QTreeWidgetItem*> rows;
    while (m_pList->topLevelItemCount() > 0) rows.append(m_pList->takeTopLevelItem(0));
    auto name = [this](const QTreeWidgetItem* item) -> const QString& {
        return std::next(m_list.begin(), IndexOf(item))->m_strName;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        // "alpha" before "Bravo", whatever the locale thinks of capitals.
        if (order == SortByName)
            return QString::localeAwareCompare(name(a).toCaseFolded(), name(b).toCaseFolded()) < 0;
        if (order == SortByDistance && m_bHasPosition) {
            const double da = m_distances[static_cast<std::size_t>(IndexOf(a))];
            const double db = m_distances[static_cast<std::size_t>(IndexOf(b))];
            // A position that is not a number has no distance: last.
            if (std::isnan(da) || std::isnan(db)) return !std::isnan(da) && std::isnan(db);
            return da < db;
        }
        return IndexOf(a) < IndexOf(b);
    });
    m_pList->addTopLevelItems(rows);
    if (chosen) {
        m_pList->setCurrentItem(chosen);
        m_pList->scrollToItem(chosen);
    }
}
