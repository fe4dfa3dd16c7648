#include "waypoints/selectwaypointdlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>
#include <string>

#include "platform/shorttext.h"

CSelectWaypointDlg::CSelectWaypointDlg(const CWaypointList& list, const CWaypoint* current, CoordFormat format,
                                       QWidget* parent)
    : QDialog(parent), m_list(list), m_pCurrent(current), m_pSelected(current), m_format(format)
{
    setObjectName("selectWaypointDialog");
    setWindowTitle("Select Waypoint...");

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("waypointList");
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({"Name", "Position"});
    m_pList->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionsMovable(false);
    // A UTM position is wider than the screen: the list scrolls sideways rather than cut it.
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Hidden until a row is chosen.
    m_pDescription = new QLineEdit(this);
    m_pDescription->setObjectName("description");
    m_pDescription->setReadOnly(true);
    m_pDescription->hide();

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    // Navigation can be stopped without editing the waypoints.
    m_pClear = new QPushButton("Clear", this);
    m_pClear->setObjectName("clear");
    m_pClear->setEnabled(current != nullptr);
    connect(ok, &QPushButton::clicked, this, &CSelectWaypointDlg::accept);
    connect(m_pClear, &QPushButton::clicked, this, &CSelectWaypointDlg::OnClear);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(m_pClear);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pDescription);
    layout->addLayout(buttons);

    for (int column = 0; column < 2; ++column) m_pList->resizeColumnToContents(column);
    if (!m_list.empty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(m_list.size()));
        for (const CWaypoint& waypoint : m_list) {
            std::string position;
            waypoint.m_position.Format(position, " : ", m_format);
            // Names come from files of any origin: a megabyte of one would freeze the list.
            rows.append(new QTreeWidgetItem(
                QStringList{platform::ShownLine(waypoint.m_strName), QString::fromStdString(position)}));
        }
        m_pList->addTopLevelItems(rows);
        for (int column = 0; column < 2; ++column) m_pList->resizeColumnToContents(column);
        QGuiApplication::restoreOverrideCursor();
    }

    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CSelectWaypointDlg::OnSelectionChanged);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CSelectWaypointDlg::OnDoubleTap);

    // The whole width of the 240-pixel screen, most of its height for the list.
    resize(236, 280);
}

void CSelectWaypointDlg::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    // A row deselected leaves the last choice standing.
    if (selected.isEmpty()) return;
    const int index = m_pList->indexOfTopLevelItem(selected.first());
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
    const int index = m_pList->indexOfTopLevelItem(selected.first());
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
