// Messages raised while a received line is handled (the clock refusing, the arrival at the
// target) in the real main window, with a socat receiver and the real reader: the boxes are the
// real ones, open on the offscreen screen, and the data goes on under them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "platform/registrykey.h"
#include "shell/commands.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "shell/waypointcontroller.h"
#include "support/faketime.h"
#include "support/nmeatext.h"
#include "support/ptypair.h"
#include "support/seams.h"
#include "waypoints/navigation.h"

namespace {

using nmeatest::Sentence;

std::vector<QMessageBox*> OpenBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One second of a receiver at the waypoint: GGA, RMC (walking pace, so the compass is fed too)
// and a GSV, about 200 bytes.
std::string Second(int i)
{
    const std::string time = tervion::Format("12%02d%02d", i / 60 % 60, i % 60);
    return Sentence("GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
           Sentence("GPRMC," + time + ",A,4807.038,N,01131.000,E,002.4,084.4,230394,003.1,W") +
           Sentence("GPGSV,1,1,04,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45");
}

TEST(IntakeMessages, ALogWrittenWhileBoxesAreOpenHoldsEveryByteReceived)
{
    REQUIRE_SOCAT();
    {
        CRegistryKey key("Software\\Tervion\\SerialPort", true);
        key.WriteString("ComPort", pty.Near());
        key.Write("BaudRate", 0);
    }
    QTemporaryDir dir;
    CMainFrame frame;
    frame.show();
    Seams().clockAnswer = false; // the clock refuses: "Auto Sync" says so on the first fix
    frame.RunCommand(cmd::AutoSync);
    CWaypoint target;
    target.m_strName = "Gate";
    target.m_position = CPosition(11.5166667, 48.1173, 0.0);
    target.m_dRadius = 30.0;
    frame.Waypoints().Store().Replace(CWaypointList{target});
    ASSERT_TRUE(frame.Waypoints().Store().SetTarget(&frame.Waypoints().Store().List().front()));

    const QString log = dir.filePath("drive.nmea");
    Seams().fileAnswers.push_back(log);
    frame.RunCommand(cmd::CreateLog);
    ASSERT_TRUE(frame.ReceiverLink().LogFile().IsLogging());
    frame.RunCommand(cmd::PlainConnect);
    ASSERT_TRUE(frame.ReceiverLink().Link().IsOpen()) << Seams().MessageTexts().join('|').toStdString();

    // From here on the boxes are real; nothing answers them while the receiver talks. A box with
    // a loop of its own would never let this test go on: the guard ends it.
    platform::SetMessageHandler(nullptr);
    std::optional<CHangGuard> guard(std::in_place, "the intake under open boxes", std::chrono::seconds(30));
    std::string sent = Second(0);
    pty.Send(sent);
    ASSERT_TRUE(WaitUntil([] { return OpenBoxes().size() == 2; }, 5000)) << OpenBoxes().size();
    EXPECT_TRUE(frame.Waypoints().Navigation().Arrival().Reached());
    QStringList captions;
    for (QMessageBox* box : OpenBoxes()) captions << box->windowTitle();
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"ERROR", "Waypoint reached"}));

    // Ten minutes of a receiver, far more than the kernel keeps for a reader that does not read.
    std::string more;
    for (int i = 1; i <= 600; ++i) more += Second(i);
    pty.Send(more);
    sent += more;
    EXPECT_TRUE(WaitUntil([&] { return FileBytes(log).size() >= static_cast<qsizetype>(sent.size()); }, 20000));
    EXPECT_EQ(FileBytes(log).toStdString(), sent);
    EXPECT_EQ(frame.Parser().m_gga.m_strTime, "121000");
    guard.reset();

    // The boxes are still there, until each is answered.
    std::vector<QPointer<QMessageBox>> boxes;
    for (QMessageBox* box : OpenBoxes()) boxes.emplace_back(box);
    ASSERT_EQ(boxes.size(), 2u);
    for (auto& box : boxes) {
        ASSERT_TRUE(box && box->isVisible());
        box->button(QMessageBox::Ok)->click();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenBoxes().empty());
    frame.RunCommand(cmd::Disconnect);
    frame.RunCommand(cmd::StopLogging);
}

} // namespace
