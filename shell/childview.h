// The client area of the main window: it owns the four pages and the sheet that shows them.
#pragma once

#include <QWidget>

class CDashboard;
class CGPSData;
class CDataLogView;
class CGPSSheet;
class CMapView;

class CChildView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 240;
    static constexpr int kPageHeight = 268;
    // The handheld's screen: the pages, their tabs and the command bar fill it at scale 1.
    static constexpr int kScreenHeight = 320;

    explicit CChildView(QWidget* parent);
    ~CChildView() override;

    CGPSSheet& Sheet() { return *m_pSheet; }
    CDataLogView& DataLog() { return *m_pDataLog; }
    QWidget& DashboardPage();
    CDashboard& Dashboard() { return *m_pDashboard; }
    QWidget& MapPage();
    CMapView& Map() { return *m_pMap; }
    QWidget& ListPage();
    CGPSData& GPSData() { return *m_pList; }

private:
    // Pages in the order of the sheet's tabs; the pages not built yet are blank.
    CDataLogView* m_pDataLog = nullptr;
    CGPSData* m_pList = nullptr;
    CMapView* m_pMap = nullptr;
    CDashboard* m_pDashboard = nullptr;
    CGPSSheet* m_pSheet = nullptr;
};
