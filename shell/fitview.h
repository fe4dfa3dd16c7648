// The main window's client area at any size: it shows one panel of fixed logical size (the pages,
// their tabs and the command bar: the handheld's 240 x 320) at the largest scale that fits,
// fractional scales included, centred. Only the drawing is scaled; the pages keep their layout and
// draw their pictures at the scale they are shown at, so they stay sharp.
#pragma once

#include <QGraphicsView>

class QGraphicsProxyWidget;
class QMenu;

class CFitView : public QGraphicsView {
    Q_OBJECT
public:
    // Takes the panel, which must have no parent and a fixed size.
    CFitView(QWidget* panel, QWidget* parent);

    // The scale the panel is drawn at (1 when the view is the panel's own size).
    qreal Scale() const { return m_dScale; }
    // The panel's rectangle in the view's coordinates.
    QRect PanelRect() const;
    QWidget& Panel() { return *m_pPanel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();
    // Whether a window (a menu) is opened by something in the panel.
    bool OpensFromPanel(const QWidget& window) const;
    // A menu's text at the panel's scale.
    void ScaleMenu(QMenu& menu) const;
    // A tool button's menu beside its button: Qt places it by the menu's unscaled height.
    void PlaceMenu(QWidget& menu) const;

    QWidget* m_pPanel = nullptr;
    QGraphicsProxyWidget* m_pProxy = nullptr;
    qreal m_dScale = 1.0;
};
