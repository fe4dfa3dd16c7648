// The main window's size: it fits the handheld's 240 x 320 screen at scale 1, every page keeping
// its layout. TERVION_WINDOW_PNG=DIR writes what the tests rendered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTabBar>

#include "shell/childview.h"
#include "shell/commandbar.h"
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

} // namespace
