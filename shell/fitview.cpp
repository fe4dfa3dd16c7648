#include "shell/fitview.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <cmath>

CFitView::CFitView(QWidget* panel, QWidget* parent) : QGraphicsView(parent), m_pPanel(panel)
{
    setObjectName("fitView");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    // The pages repaint small parts often (a needle, a clock hand): only those are redrawn.
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(Qt::black);
    // The boxes, dialogs and menus the pages open stay windows of their own at the screen's
    // scale: drawn into the panel, a small window would cut them off.
    panel->setWindowFlag(Qt::BypassGraphicsProxyWidget, true);
    auto* scene = new QGraphicsScene(this);
    m_pProxy = scene->addWidget(panel);
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(panel->size())));
    setScene(scene);
    setMinimumSize(panel->size());
    Fit();
    qApp->installEventFilter(this);
}

bool CFitView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && OpensFromPanel(*menu)) {
            ScaleMenu(*menu);
            if (m_dScale != 1.0) PlaceMenu(*menu);
        }
    return QGraphicsView::eventFilter(watched, event);
}

bool CFitView::OpensFromPanel(const QWidget& window) const
{
    for (const QWidget* owner = window.parentWidget(); owner; owner = owner->parentWidget())
        if (owner == m_pPanel) return true;
    return false;
}

void CFitView::ScaleMenu(QMenu& menu) const
{
    // Its items as large as the panel's: a menu for a finger on an enlarged panel must not
    // shrink back to the handheld's size. The menu's own font is the base, kept on first sight.
    static const char kBase[] = "fitBaseFont";
    if (!menu.property(kBase).isValid()) menu.setProperty(kBase, menu.font());
    QFont font = menu.property(kBase).value<QFont>();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * m_dScale);
    else
        font.setPixelSize(qRound(font.pixelSize() * m_dScale));
    if (font == menu.font()) return;
    menu.setFont(font);
    menu.resize(menu.sizeHint());
    // Kept on the screen, which the larger size may have left.
    if (const QScreen* screen = menu.screen()) {
        const QRect area = screen->availableGeometry();
        const QPoint at(std::clamp(menu.x(), area.left(), std::max(area.left(), area.right() + 1 - menu.width())),
                        std::clamp(menu.y(), area.top(), std::max(area.top(), area.bottom() + 1 - menu.height())));
        menu.move(at);
    }
}

void CFitView::PlaceMenu(QWidget& menu) const
{
    const auto buttons = m_pPanel->findChildren<QToolButton*>();
    const auto owner = std::find_if(buttons.begin(), buttons.end(), [&menu](const QToolButton* button) {
        return button->menu() == &menu || (button->defaultAction() && button->defaultAction()->menu() == &menu);
    });
    if (owner == buttons.end()) return;
    const QToolButton& button = **owner;
    const QRect shown(button.mapToGlobal(QPoint(0, 0)),
                      button.mapToGlobal(QPoint(button.width(), button.height())));
    const QSize size = menu.size();
    const QRect screen = button.screen() ? button.screen()->availableGeometry() : QRect();
    QPoint at(shown.left(), shown.bottom());
    if (screen.isValid()) {
        // Below the button where it fits, above it otherwise, and never past the screen's sides.
        if (at.y() + size.height() > screen.bottom())
            at.setY(std::max(screen.top(), shown.top() - size.height()));
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    }
    menu.move(at);
}

QRect CFitView::PanelRect() const { return viewportTransform().mapRect(sceneRect()).toAlignedRect(); }

void CFitView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    Fit();
}

void CFitView::Fit()
{
    const QSizeF panel = sceneRect().size();
    if (panel.isEmpty()) return;
    const QSize area = viewport()->size();
    const qreal fit = std::min(area.width() / panel.width(), area.height() / panel.height());
    // In eighths: the panel's 240 x 320 stay whole pixels, and the pages' pictures, kept per
    // scale, come in few sizes however the window is dragged.
    m_dScale = std::max(1.0, std::floor(fit * 8.0) / 8.0);
    setTransform(QTransform::fromScale(m_dScale, m_dScale));
    centerOn(sceneRect().center());
}
