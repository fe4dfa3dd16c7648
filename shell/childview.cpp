/*
 * Builds the four pages and the tab sheet that shows them, then fixes the size of the whole area.
 * The pages start without a parent and pass to the sheet as tabs, while the member pointers stay
 * for the accessors.
 */
#include "shell/childview.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "instruments/dashboard.h"
#include "maps/mapview.h"
#include "pages/datalogview.h"
#include "pages/gpsdata.h"
#include "platform/paths.h"
#include "shell/gpssheet.h"

CChildView::CChildView(QWidget* parent) : QWidget(parent)
{
    setObjectName("childView");
    m_pDataLog = new CDataLogView(nullptr);
    m_pList = new CGPSData(nullptr);
    m_pList->setObjectName("listPage");
    m_pMap = new CMapView(platform::DataDir(), nullptr);
    m_pDashboard = new CDashboard(nullptr);

    m_pSheet = new CGPSSheet(this);
    for (QWidget* page : {static_cast<QWidget*>(m_pDashboard), static_cast<QWidget*>(m_pMap),
                          static_cast<QWidget*>(m_pList), static_cast<QWidget*>(m_pDataLog)})
        page->setFixedSize(kPageWidth, kPageHeight);
    // The order of these calls sets the tab order; the order of the members or of their creation
    // does not.
    m_pSheet->addTab(m_pDashboard, "Dashboard");
    m_pSheet->addTab(m_pMap, "Map");
    m_pSheet->addTab(m_pList, "List");
    m_pSheet->addTab(m_pDataLog, "Data");
    m_pSheet->SetKeyPage(m_pMap);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pSheet);
    // The pages and their tabs, with no strip between them.
    m_pSheet->setFixedHeight(kPageHeight + m_pSheet->tabBar()->sizeHint().height());
    // Taken last, since the height includes the tab bar: a 24-pixel bar would give 268 + 24 = 292.
    setFixedSize(kPageWidth, m_pSheet->height());
}

// Defined here because the conversion to QWidget needs the full class, which the header only
// forward-declares.
QWidget& CChildView::DashboardPage() { return *m_pDashboard; }

QWidget& CChildView::MapPage() { return *m_pMap; }

QWidget& CChildView::ListPage() { return *m_pList; }

// The pages go before the sheet's own destruction, each writing what it stores.
CChildView::~CChildView() = default;
