// The property sheet: the four pages as tabs at the bottom.
#pragma once

#include <QTabWidget>

class CGPSSheet : public QTabWidget {
    Q_OBJECT
public:
    explicit CGPSSheet(QWidget* parent);

    // The page that receives the keys while it is shown (the map pans with the arrow keys).
    void SetKeyPage(QWidget* page) { m_pKeyPage = page; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pKeyPage = nullptr;
};
