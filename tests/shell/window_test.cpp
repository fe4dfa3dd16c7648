// The main window's size: it fits the handheld's 240 x 320 screen at scale 1 and keeps every
// page's layout when it is made larger. TERVION_WINDOW_PNG=DIR writes what the tests rendered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "instruments/dashboard.h"
#include "maps/mapview.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/fitview.h"
#include "shell/gpssheet.h"
#include "shell/mainframe.h"

namespace {

void Keep(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG");
    if (dir.isEmpty()) return;
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    window.grab().save(QDir(dir).filePath(name + "-scale" + scale + ".png"));
}

TEST(Window, FitsTheHandheldScreenAtScaleOne)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.size(), QSize(240, 320));
    // Every page keeps the layout it is drawn for.
    CGPSSheet& sheet = frame.View().Sheet();
    for (int i = 0; i < sheet.count(); ++i) {
        sheet.setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(sheet.widget(i)->size(), QSize(240, 268)) << i;
        Keep(frame, "window-page" + QString::number(i));
    }
}

// A larger window shows the panel at the largest scale in eighths that fits, centred, and the
// pages draw their pictures at that scale instead of enlarging the small ones.
TEST(Window, LargerWindowDrawsThePagesAtTheFittedScale)
{
    struct Case {
        QSize window;
        qreal scale;
    };
    for (const Case& c : {Case{{480, 700}, 2.0}, Case{{300, 400}, 1.25}, Case{{1000, 400}, 1.25}}) {
        CMainFrame frame;
        frame.show();
        frame.resize(c.window);
        QApplication::processEvents();
        ASSERT_EQ(frame.FitView().Scale(), c.scale) << c.window.width();
        const QRect panel = frame.FitView().PanelRect();
        EXPECT_EQ(panel.size(), QSize(qRound(240 * c.scale), qRound(320 * c.scale)));
        EXPECT_EQ(panel.center().x(), frame.FitView().rect().center().x());
        // The page itself keeps its layout.
        EXPECT_EQ(frame.View().Dashboard().size(), QSize(240, 268));

        const QImage shown = frame.FitView().grab().toImage();
        CGauge& big = frame.View().Dashboard().BigInstrument();
        // In device pixels: the screen's own ratio times the fitted scale.
        const qreal dpr = frame.devicePixelRatioF();
        const QImage sharp = big.Render(c.scale * dpr);
        const QPointF logical = QPointF(panel.topLeft()) + QPointF(big.mapTo(&frame.View(), QPoint(0, 0))) * c.scale;
        const QPoint at = (logical * dpr).toPoint();
        const QImage part = shown.copy(QRect(at, sharp.size())).convertToFormat(QImage::Format_RGB32);
        const QImage want = sharp.convertToFormat(QImage::Format_RGB32);
        int differ = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) differ += part.pixel(x, y) != want.pixel(x, y);
        EXPECT_LT(differ, want.width() * want.height() / 100) << c.window.width();
        Keep(frame,
             "window-resized-" + QString::number(c.window.width()) + "x" + QString::number(c.window.height()));
    }
}

// The night tint is part of the map's own picture, so an enlarged map is tinted all over (a
// tint laid over the widget covered only the unscaled part of it).
TEST(Window, TheNightMapFillsTheFittedPage)
{
    CMainFrame frame;
    frame.show();
    frame.resize(480, 640);
    QApplication::processEvents();
    ASSERT_EQ(frame.FitView().Scale(), 2.0);
    ASSERT_TRUE(frame.RunCommand(cmd::NightOrMap));
    CMapView& map = frame.View().Map();
    frame.View().Sheet().setCurrentWidget(&map);
    QApplication::processEvents();
    ASSERT_TRUE(map.NightTint());

    const qreal dpr = frame.devicePixelRatioF();
    const QImage shown = frame.FitView().grab().toImage();
    const QImage own = map.Render(2.0 * dpr);
    const QPoint panel = frame.FitView().PanelRect().topLeft();
    const QPoint page = map.mapTo(&frame.View(), QPoint(0, 0));
    for (const QPoint at : {QPoint(10, 10), QPoint(200, 120), QPoint(230, 230)}) {
        const QPointF device = (QPointF(panel) + QPointF(page + at) * 2.0) * dpr;
        EXPECT_EQ(shown.pixelColor(device.toPoint()), own.pixelColor((QPointF(at) * 2.0 * dpr).toPoint()))
            << at.x() << "," << at.y();
    }
    frame.View().Sheet().setCurrentIndex(0);
    EXPECT_TRUE(frame.RunCommand(cmd::NightOrMap)); // day again for the next window
}

TEST(Window, WhatThePagesOpenIsAWindowOfItsOwn)
{
    CMainFrame frame;
    frame.show();
    QDialog dialog(&frame.View().Dashboard());
    QMenu menu(&frame.View().Dashboard());
    menu.addAction("item");
    dialog.show();
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    EXPECT_EQ(dialog.graphicsProxyWidget(), nullptr);
    EXPECT_EQ(menu.graphicsProxyWidget(), nullptr);
    menu.close();
}

// A command bar menu opens against its button, above it when the screen ends below, with its
// text at the panel's scale, however large the panel is drawn (Qt alone offsets it by the
// menu's unscaled height).
TEST(Window, ACommandMenuOpensAgainstItsButtonAtAnyScale)
{
    const QSize whole = QApplication::primaryScreen()->availableGeometry().size();
    for (const QSize window : {QSize(240, 320), QSize(480, 640), whole}) {
        CMainFrame frame;
        frame.show();
        frame.resize(window);
        QApplication::processEvents();
        auto* button = frame.CommandBar().findChild<QToolButton*>("buttonGPS");
        ASSERT_NE(button, nullptr);
        QRect menuRect;
        qreal points = 0;
        QTimer::singleShot(0, [&menuRect, &points, button] {
            menuRect = button->menu()->geometry();
            points = button->menu()->font().pointSizeF();
            button->menu()->close();
        });
        button->showMenu();
        // Its items as large as the panel's.
        EXPECT_DOUBLE_EQ(points, QApplication::font(button->menu()).pointSizeF() * frame.FitView().Scale())
            << window.width();
        const QPoint top = button->mapToGlobal(QPoint(0, 0));
        const QPoint bottom = button->mapToGlobal(QPoint(button->width(), button->height()));
        const QRect screen = button->screen()->availableGeometry();
        if (!screen.contains(QRect(top, bottom))) continue; // a screen smaller than the window
        // Within a pixel: a screen scale rounds logical positions.
        if (bottom.y() + menuRect.height() <= screen.bottom() + 1)
            EXPECT_NEAR(menuRect.top(), bottom.y(), 1) << window.width();
        else
            EXPECT_NEAR(menuRect.bottom() + 1, top.y(), 1) << window.width();
        EXPECT_NEAR(menuRect.left(), top.x(), 1) << window.width();
    }
}

TEST(Window, FullScreenFillsTheScreenAndGoesBack)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    const QRect screen = frame.screen()->geometry();
    frame.SetFullScreen(true);
    QApplication::processEvents();
    EXPECT_TRUE(frame.isFullScreen());
    EXPECT_EQ(frame.size(), screen.size());
    const qreal fit = std::floor(std::min(screen.width() / 240.0, screen.height() / 320.0) * 8.0) / 8.0;
    EXPECT_EQ(frame.FitView().Scale(), std::max(1.0, fit));

    frame.SetFullScreen(false);
    QApplication::processEvents();
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_EQ(frame.size(), QSize(240, 320));
    EXPECT_EQ(frame.FitView().Scale(), 1.0);
}

} // namespace
