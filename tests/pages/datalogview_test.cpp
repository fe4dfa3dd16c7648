/*
 * Feeds lines to a CDataLogView, works its controls by object name and compares the monitor's text
 * with numbered sentences, so that a lost, doubled or misplaced line shows by its number. AddLine
 * only holds a line; a refresh carries the held lines into the text view, and a separate trim cuts
 * them to the chosen history. The Lines() helper therefore refreshes before it reads, while tests
 * of the waiting itself read the monitor directly. Tests of timing hand the view a
 * CFakeTimeSource, so that ticks fall on exact milliseconds and no real time passes.
 */
#include "pages/datalogview.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>

#include "nmea/sentencetype.h"
#include "support/faketime.h"

using namespace std::chrono_literals;

namespace {

template <typename T>
T* Control(CDataLogView& view, const char* name)
{
    // The name must be the object name the view gives its child, and T its class or a base of it;
    // a renamed control fails here with the name in the message.
    T* control = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

QPlainTextEdit* Monitor(CDataLogView& view) { return Control<QPlainTextEdit>(view, "monitor"); }

// The monitor's lines as the text view shows them after a refresh, newest first, without the empty
// line after the last line end.
QStringList Lines(CDataLogView& view)
{
    view.Refresh();
    // Raw text keeps the paragraph separator between blocks. Each line closes its block, so two
    // lines split into three pieces, the last one empty.
    QStringList lines = Monitor(view)->document()->toRawText().split(QChar::ParagraphSeparator);
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line is not closed";
    lines.removeLast();
    return lines;
}

// The 00 is not a computed checksum: the view has to show a line whatever its checksum says.
std::string Sentence(int n) { return "$PTRV," + std::to_string(n) + "*00\r\n"; }
QString Shown(int n) { return "$PTRV," + QString::number(n) + "*00"; }

void AddLines(CDataLogView& view, int first, int count)
{
    // The highest number is the newest line and so the topmost: first 10 and count 2 show as 11,
    // 10.
    for (int n = first; n < first + count; ++n) view.AddLine(Sentence(n));
}

void ChooseHistory(CDataLogView& view, int index)
{
    // The index counts through 16, 32, 64, 128, 256, so 0 is the shortest history and 4 the
    // longest. Choosing one removes no line until the next trim.
    Control<QComboBox>(view, "history")->setCurrentIndex(index);
}

} // namespace

TEST(DataLogView, StartsWithOnlyOthersShownAndLimit16)
{
    CDataLogView view;
    EXPECT_EQ(view.size(), QSize(240, 268));

    for (const char* name : {"showGGA", "showRMC", "showVTG", "showGSV", "showGSA"})
        EXPECT_FALSE(Control<QCheckBox>(view, name)->isChecked()) << name;
    EXPECT_TRUE(Control<QCheckBox>(view, "showOthers")->isChecked());
    for (int type : {ST_GGA, ST_GSA, ST_GSV, ST_RMC, ST_VTG}) EXPECT_FALSE(view.Shows(type)) << type;
    // ST_INVALID stands for every sentence without a box of its own and belongs to showOthers.
    EXPECT_TRUE(view.Shows(ST_INVALID));

    QComboBox* history = Control<QComboBox>(view, "history");
    ASSERT_EQ(history->count(), 5);
    const QStringList choices{"16", "32", "64", "128", "256"};
    for (int i = 0; i < history->count(); ++i) EXPECT_EQ(history->itemText(i), choices[i]);
    EXPECT_EQ(history->currentIndex(), 0);
    EXPECT_EQ(view.HistoryLimit(), 16);

    QPlainTextEdit* monitor = Monitor(view);
    EXPECT_TRUE(monitor->isReadOnly());
    EXPECT_EQ(monitor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(monitor->document()->isEmpty());
    EXPECT_FALSE(monitor->document()->isUndoRedoEnabled()) << "every line would be kept for undo";
    EXPECT_EQ(Control<QPushButton>(view, "clear")->text(), "Clear");
}

TEST(DataLogView, EachBoxControlsItsOwnSentenceType)
{
    const struct {
        const char* box;
        int type;
    } boxes[] = {{"showGGA", ST_GGA}, {"showRMC", ST_RMC}, {"showVTG", ST_VTG},
                 {"showGSV", ST_GSV}, {"showGSA", ST_GSA}, {"showOthers", ST_INVALID}};

    for (const auto& tested : boxes) {
        CDataLogView view;
        Control<QCheckBox>(view, tested.box)->click();
        for (const auto& other : boxes) {
            // The second comparison flips the result for showOthers, the one box that starts
            // checked. After a click on showGGA, GGA gives true != false, shown; ST_INVALID gives
            // false != true, still shown; RMC gives false != false, hidden. After a click on
            // showOthers nothing is shown.
            const bool expected = (other.type == tested.type) != (other.type == ST_INVALID);
            EXPECT_EQ(view.Shows(other.type), expected) << "after clicking " << tested.box;
        }
        Control<QCheckBox>(view, tested.box)->click();
        EXPECT_EQ(view.Shows(tested.type), tested.type == ST_INVALID) << tested.box;
    }
}

TEST(DataLogView, NewestLineOnTopWithoutLineEndGlyphs)
{
    CDataLogView view;
    view.AddLine("$GPGGA,1*00\r\n");
    view.AddLine("$GPRMC,2*00\r\n");
    view.AddLine("$GPVTG,3*00\n"); // a bare line feed
    view.AddLine("$GPGSA,4*00");   // a line cut short: still a line of its own

    EXPECT_EQ(Lines(view), QStringList({"$GPGSA,4*00", "$GPVTG,3*00", "$GPRMC,2*00", "$GPGGA,1*00"}));
    const QString text = Monitor(view)->toPlainText();
    // The line end is dropped whether it was CR LF, LF or absent; neither the raw CR nor its
    // legible form may be left over.
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_FALSE(text.contains("<CR>"));
}

TEST(DataLogView, EightBitAndControlBytesStayLegible)
{
    CDataLogView view;
    using namespace std::string_literals;
    // The s suffix is needed because the text contains a zero byte: as a plain C string it would
    // end there, and the bytes after it would go untested.
    view.AddLine("\x1b$PX,\xb0\xe9\xff,\x01\x7f\x00\x9b\rZ\r\n"s);

    // Bytes from 0xA0 up show as the Latin-1 character of the same number, so 0xB0 is the degree
    // sign. Control bytes show by name, or in hex as 0x9B does. A CR inside the line is named; the
    // one in the line end is not.
    const QString expected = QString::fromUtf16(u"<ESC>$PX,°éÿ,<SOH><DEL><NUL><9B><CR>Z");
    EXPECT_EQ(Lines(view), QStringList{expected});
}

TEST(DataLogView, ViewReturnsToTheTopWithEachLine)
{
    CDataLogView view;
    view.show();
    AddLines(view, 0, 100);
    // Lines do not wrap, so one very wide line gives the horizontal bar a range, as the hundred
    // lines do for the vertical one.
    view.AddLine(std::string(300, 'W') + "\r\n");
    view.Refresh();
    QCoreApplication::processEvents();

    QScrollBar* vertical = Monitor(view)->verticalScrollBar();
    QScrollBar* horizontal = Monitor(view)->horizontalScrollBar();
    // With a maximum of 0 the bars could never leave 0, and the checks below would pass without
    // proving anything.
    ASSERT_GT(vertical->maximum(), 0);
    ASSERT_GT(horizontal->maximum(), 0);
    vertical->setValue(vertical->maximum());
    horizontal->setValue(horizontal->maximum());

    view.AddLine(Sentence(100));
    view.Refresh();
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(horizontal->value(), 0);

    vertical->setValue(vertical->maximum());
    view.TrimHistory();
    EXPECT_EQ(vertical->value(), 0);
}

TEST(DataLogView, SmallerHistoryTakesEffectAtTheNextTick)
{
    CDataLogView view;
    // Index 4 allows 256 lines, so the first trim must leave all 200 alone.
    ChooseHistory(view, 4);
    AddLines(view, 0, 200);
    view.TrimHistory();
    ASSERT_EQ(Lines(view).size(), 200);

    ChooseHistory(view, 0);
    EXPECT_EQ(view.HistoryLimit(), 16);
    EXPECT_EQ(Lines(view).size(), 200) << "trimmed before the tick";

    view.TrimHistory();
    QStringList expected;
    // 199 down to 184 is 16 lines, the newest ones.
    for (int n = 199; n >= 184; --n) expected << Shown(n);
    EXPECT_EQ(Lines(view), expected);
}

TEST(DataLogView, TrimKeepsExactlyTheLimitForEveryChoice)
{
    const int limits[] = {16, 32, 64, 128, 256};
    for (int index = 0; index < 5; ++index) {
        const int limit = limits[index];
        CDataLogView view;
        ChooseHistory(view, index);
        ASSERT_EQ(view.HistoryLimit(), limit);

        AddLines(view, 0, limit);
        view.TrimHistory();
        EXPECT_EQ(Lines(view).size(), limit) << "a full history is left alone";
        EXPECT_EQ(Lines(view).last(), Shown(0));

        // One line over the limit: with 16 the view holds 0 to 16, and the trim must remove just
        // number 0.
        view.AddLine(Sentence(limit));
        view.TrimHistory();
        const QStringList lines = Lines(view);
        ASSERT_EQ(lines.size(), limit);
        EXPECT_EQ(lines.first(), Shown(limit));
        EXPECT_EQ(lines.last(), Shown(1)) << "the oldest line goes";
    }
}

TEST(DataLogView, ClearLeavesOnlyTheLinesThatFollow)
{
    CDataLogView view;
    AddLines(view, 0, 10);
    // The ten lines are still waiting for a refresh here. Clear has to drop these too, or the
    // refresh in Lines() would bring them back.
    Control<QPushButton>(view, "clear")->click();
    EXPECT_TRUE(Monitor(view)->document()->isEmpty());

    AddLines(view, 10, 2);
    EXPECT_EQ(Lines(view), QStringList({Shown(11), Shown(10)}));
    view.TrimHistory();
    EXPECT_EQ(Lines(view).size(), 2);
}

TEST(DataLogView, TrimTimerRunsPreciselyEveryFourSeconds)
{
    {
        // The program's own view: a precise timer, running from the start.
        CDataLogView view;
        const auto* timer = dynamic_cast<const platform::CPreciseTimer*>(&view.TrimTimer());
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->IsActive());
        // Qt's default coarse timer may be off by five percent, which is 200 ms in four seconds.
        EXPECT_EQ(timer->Timer().timerType(), Qt::PreciseTimer);
        EXPECT_EQ(timer->Interval(), 4000ms);
        EXPECT_TRUE(timer->IsRepeating());
    }

    // The tick itself trims, every four seconds and not before.
    CFakeTimeSource time;
    CDataLogView view(nullptr, time);
    EXPECT_TRUE(view.TrimTimer().IsActive());
    // One line more than the default limit of 16, so that the first tick has something to cut.
    AddLines(view, 0, 17);
    time.Advance(3999ms);
    EXPECT_EQ(Lines(view).size(), 17);
    time.Advance(1ms);
    EXPECT_EQ(Lines(view).size(), 16);
    EXPECT_EQ(Lines(view).first(), Shown(16));

    // 16 kept lines and 10 new ones make 26. The second period runs from the first tick, which
    // shows that the timer repeats.
    AddLines(view, 17, 10);
    time.Advance(3999ms);
    EXPECT_EQ(Lines(view).size(), 26);
    time.Advance(1ms);
    EXPECT_EQ(Lines(view).size(), 16);
    EXPECT_EQ(Lines(view).first(), Shown(26));
}

// At one fix a second the view shows what it always showed: every line until the trim, then the
// newest HistoryLimit(); new lines reach the text view with the next refresh, all at once.
TEST(DataLogView, AtOneFixASecondTheTrimAloneCutsAndLinesShowWithinARefresh)
{
    CFakeTimeSource time;
    CDataLogView view(nullptr, time);
    int n = 0;
    for (int second = 0; second < 4; ++second) {
        AddLines(view, n, 20); // a talkative receiver: 20 lines an epoch
        n += 20;
        // An empty document has one block and each line adds one: in the round with second 2 there
        // are 41 blocks before the refresh and 61 after it.
        EXPECT_EQ(Monitor(view)->document()->blockCount(), 1 + (second == 0 ? 0 : 20 * second))
            << "not in the view before the refresh";
        time.Advance(std::chrono::milliseconds(CDataLogView::kRefreshInterval));
        EXPECT_FALSE(view.RefreshTimer().IsActive()) << "nothing new: no refresh due";
        EXPECT_EQ(Monitor(view)->document()->blockCount(), 1 + n);
        EXPECT_EQ(Monitor(view)->document()->firstBlock().text(), Shown(n - 1));
        // Fills the round up to a full second, so that four rounds end exactly on the 4000 ms
        // tick.
        time.Advance(1000ms - std::chrono::milliseconds(CDataLogView::kRefreshInterval));
    }
    // The four-second tick: the newest 16 of the 80 lines stay.
    QStringList expected;
    for (int k = n - 1; k >= n - 16; --k) expected << Shown(k);
    EXPECT_EQ(Lines(view), expected);
}

// However fast lines come, the monitor holds at most a few times its history, newest first, and
// the text view holds no more than that either.
TEST(DataLogView, ABurstIsHeldToTheCapacityOfEveryHistoryChoice)
{
    for (int index : {0, 4}) {
        CFakeTimeSource time;
        CDataLogView view(nullptr, time);
        ChooseHistory(view, index);
        const int capacity = view.Capacity();
        ASSERT_EQ(capacity, CDataLogView::kKeepFactor * view.HistoryLimit());
        const int burst = 20000;
        for (int k = 0; k < burst; ++k) {
            view.AddLine(Sentence(k));
            // One refresh in mid-burst, so that the last one meets a text view that already has
            // lines in it.
            if (k == burst / 2) time.Advance(std::chrono::milliseconds(CDataLogView::kRefreshInterval));
        }
        // Checked before the final refresh and the trim: AddLine alone has to keep to the
        // capacity.
        ASSERT_EQ(static_cast<int>(view.HeldLines().size()), capacity);
        EXPECT_EQ(view.HeldLines().front(), Shown(burst - 1) + '\n');
        // Numbers burst - capacity to burst - 1 are held, so the oldest lines were dropped and
        // none in between.
        EXPECT_EQ(view.HeldLines().back(), Shown(burst - capacity) + '\n');
        time.Advance(std::chrono::milliseconds(CDataLogView::kRefreshInterval));
        const QStringList shown = Lines(view);
        ASSERT_EQ(shown.size(), capacity);
        EXPECT_EQ(shown.first(), Shown(burst - 1));
        EXPECT_EQ(shown.last(), Shown(burst - capacity));
        view.TrimHistory();
        EXPECT_EQ(Lines(view).size(), view.HistoryLimit());
        EXPECT_EQ(Lines(view).first(), Shown(burst - 1));
    }
}
