// Night mode over the whole window: the palette of the bars, the pages and the dialogs, the map's
// tint, the moon button's state, and the day that comes back. TERVION_WINDOW_PNG=DIR keeps what
// was shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTabBar>

#include "instruments/dashboard.h"
#include "link/serialsettingsdlg.h"
#include "maps/mapview.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/mainframe.h"
#include "shell/nightstyle.h"

namespace {

void Keep(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG");
    if (!dir.isEmpty()) widget.grab().save(QDir(dir).filePath(name + ".png"));
}

// Dark, and red rather than white: no channel but red is bright.
void ExpectNight(const QColor& color, const char* what)
{
    EXPECT_LT(color.green(), 0x50) << what;
    EXPECT_LT(color.blue(), 0x50) << what;
    EXPECT_GE(color.red(), color.green()) << what;
}

TEST(NightStyle, CoversTheBarsThePagesAndTheDialogsAndTheDayComesBack)
{
    const QColor day = QApplication::palette().color(QPalette::Window);
    {
        CMainFrame frame;
        frame.show();
        QApplication::processEvents();
        QAction* moon = frame.CommandBar().Action(cmd::NightOrMap);
        ASSERT_TRUE(frame.RunCommand(cmd::NightOrMap));
        EXPECT_TRUE(moon->isChecked());
        QApplication::processEvents();

        for (QWidget* part :
             {static_cast<QWidget*>(&frame.CommandBar()), static_cast<QWidget*>(frame.View().Sheet().tabBar())}) {
            ExpectNight(part->palette().color(QPalette::Window), part->metaObject()->className());
            ExpectNight(part->palette().color(QPalette::ButtonText), "text");
            ExpectNight(part->palette().color(QPalette::Button), "button");
        }
        // A dialog opened now is dark too.
        CSerialSettingsDlg dialog(&frame);
        ExpectNight(dialog.palette().color(QPalette::Base), "dialog base");
        ExpectNight(dialog.palette().color(QPalette::Text), "dialog text");
        EXPECT_TRUE(frame.View().Map().NightTint());
        // The tool buttons' icons are drawn in red too, enabled or not.
        for (int id : {cmd::NightOrMap, cmd::ZoomIn, cmd::ZoomOut, cmd::About})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QImage icon = frame.CommandBar().Action(id)->icon().pixmap(QSize(16, 16), 2.0, mode).toImage();
                ASSERT_FALSE(icon.isNull()) << id;
                int shown = 0;
                for (int y = 0; y < icon.height(); ++y)
                    for (int x = 0; x < icon.width(); ++x) {
                        const QColor c = icon.pixelColor(x, y);
                        if (c.alpha() < 128) continue;
                        ++shown;
                        ExpectNight(c, "icon");
                    }
                EXPECT_GT(shown, 0) << id;
            }

        CGPSSheet& sheet = frame.View().Sheet();
        for (int i = 0; i < sheet.count(); ++i) {
            sheet.setCurrentIndex(i);
            QApplication::processEvents();
            Keep(frame, "night-page" + QString::number(i));
            // On the Map page the button chooses the map: not pressed there.
            EXPECT_EQ(moon->isChecked(), sheet.currentWidget() != &frame.View().MapPage()) << i;
        }
        dialog.resize(236, 300);
        Keep(dialog, "night-serialsettings");

        sheet.setCurrentIndex(0);
        ASSERT_TRUE(frame.RunCommand(cmd::NightOrMap));
        EXPECT_FALSE(moon->isChecked());
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), day);
        EXPECT_FALSE(frame.View().Map().NightTint());
        const QImage about = frame.CommandBar().Action(cmd::About)->icon().pixmap(QSize(16, 16)).toImage();
        EXPECT_EQ(about, QIcon(":/icons/about.svg").pixmap(QSize(16, 16)).toImage());
        ASSERT_TRUE(frame.RunCommand(cmd::NightOrMap)); // on again as the window goes
    }
    // The next window starts by day, whatever the last one left (its dashboard stored the night).
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), day);
    CMainFrame again;
    EXPECT_TRUE(again.View().Dashboard().IsNightMode());
    ExpectNight(QApplication::palette().color(QPalette::Window), "restored night");
}

} // namespace
