// The log's rate decisions, their stored settings, and the LogSettings dialog driven through its
// controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "link/logrates.h"
#include "link/logsettingsdlg.h"
#include "platform/registrykey.h"
#include "support/seams.h"

namespace {

// Stored and the odd-value test open this key directly, so it has to be the one CLogRates loads
// from and saves to.
const QString kKey = "Software\\Tervion\\LogSettings";
// GSV is left out because its count goes by complete groups instead of single sentences; it has
// tests of its own.
const int kFourTypes[] = {ST_GGA, ST_GSA, ST_RMC, ST_VTG};

// The answers of n decisions as "0"/"1".
std::string Pattern(const std::function<bool()>& decide, int n)
{
    // Each call of decide moves the counter behind it, so a second Pattern on the same rates
    // carries on where the first one stopped.
    std::string s;
    for (int i = 0; i < n; ++i) s += decide() ? '1' : '0';
    return s;
}

// The answer for every message of GSV groups of the given sizes.
std::string GsvPattern(CLogRates& rates, const std::vector<int>& groups)
{
    // A group of 3 is sent as more, more, last: i < size is true for messages 1 and 2 and false
    // for message 3. A group of 1 sends just the closing message.
    std::string s;
    for (int size : groups) {
        for (int i = 1; i <= size; ++i) s += rates.LogThisGSV(i < size) ? '1' : '0';
        s += ' ';
    }
    // Drops the blank after the last group. The list must hold at least one group, since pop_back
    // on an empty string is undefined.
    s.pop_back();
    return s;
}

std::int32_t Stored(const QString& name)
{
    CRegistryKey key(kKey, false);
    // A start value that no test stores. EXPECT_TRUE doesn't stop the function, so after a failed
    // read the caller compares against -12345 and can't mistake it for a stored 0.
    std::int32_t value = -12345;
    EXPECT_TRUE(key.Read(name, value)) << name.toStdString();
    return value;
}

} // namespace

// A sentence is counted first and written when its count is a multiple of the rate. Rate 4
// therefore writes the 4th, 8th and 12th, and rate 16 nothing within these 12. Rate 0 or a cleared
// record flag writes nothing at all.
TEST(LogRates, EveryNthSentenceOfATypeCountingFromTheReset)
{
    struct Case {
        bool record;
        int rate;
        const char* expected; // sentences 1 to 12
    };
    const Case cases[] = {
        {true, 1, "111111111111"},  {true, 2, "010101010101"},  {true, 4, "000100010001"},
        {true, 3, "001001001001"},  {true, 16, "000000000000"}, {true, 0, "000000000000"},
        {false, 1, "000000000000"}, {false, 4, "000000000000"},
    };
    for (const Case& c : cases) {
        CLogRates rates;
        for (int type : kFourTypes) {
            // Flag and rate are set independently here: with the flag off, a rate of 1 still has
            // to give no output.
            rates.m_rules[type].m_bRecord = c.record;
            rates.m_rules[type].m_nRate = c.rate;
        }
        // The four types interleaved: each keeps its own count.
        std::string got[5];
        // got is indexed by sentence type, so its GSV slot stays empty.
        for (int i = 0; i < 12; ++i) {
            got[ST_GGA] += rates.LogThisGGA() ? '1' : '0';
            got[ST_GSA] += rates.LogThisGSA() ? '1' : '0';
            // RMC goes through Decide with the group flag set, which must make no difference for a
            // type that has no groups.
            got[ST_RMC] += rates.Decide(ST_RMC, true) ? '1' : '0';
            got[ST_VTG] += rates.LogThisVTG() ? '1' : '0';
            rates.Decide(ST_INVALID, false); // other lines count for nobody
        }
        for (int type : kFourTypes)
            EXPECT_EQ(got[type], c.expected) << "type " << type << " record " << c.record << " rate " << c.rate;
    }

    // Two rates side by side: GGA at 2 writes its 2nd, 4th and 6th sentence, RMC at 3 its 3rd and
    // 6th. A shared counter would mix up the two patterns.
    CLogRates mixed;
    mixed.m_rules[ST_GGA].m_nRate = 2;
    mixed.m_rules[ST_RMC].m_nRate = 3;
    std::string gga, rmc;
    for (int i = 0; i < 6; ++i) {
        gga += mixed.LogThisGGA() ? '1' : '0';
        rmc += mixed.LogThisRMC() ? '1' : '0';
    }
    EXPECT_EQ(gga, "010101");
    EXPECT_EQ(rmc, "001001");
}

// The first group is written, then every rate-th one after it. At rate 3 the groups 1, 2, 3, 1, 4
// give the 1st and the 4th. The decision holds for a whole group, so no group is ever logged in
// part.
TEST(LogRates, GsvIsDecidedByCompleteGroups)
{
    struct Case {
        bool record;
        int rate;
        std::vector<int> groups;
        const char* expected;
    };
    const Case cases[] = {
        {true, 2, {3, 3, 3}, "111 000 111"},
        {true, 1, {3, 2, 1}, "111 11 1"},
        {true, 3, {1, 2, 3, 1, 4}, "1 00 000 1 0000"},
        {true, 0, {3, 3}, "000 000"},
        {false, 2, {3, 3}, "000 000"},
    };
    for (const Case& c : cases) {
        CLogRates rates;
        rates.m_rules[ST_GSV].m_bRecord = c.record;
        rates.m_rules[ST_GSV].m_nRate = c.rate;
        EXPECT_EQ(GsvPattern(rates, c.groups), c.expected) << "rate " << c.rate;
    }

    // Decide passes the group flag through; other types do not move the GSV count.
    CLogRates rates;
    // At rate 2 the first two GSV lines are one group and both pass, although a GGA comes between
    // them. The next call is the whole second group, which is skipped, and the last call is the
    // third.
    rates.m_rules[ST_GSV].m_nRate = 2;
    EXPECT_TRUE(rates.Decide(ST_GSV, true));
    rates.LogThisGGA();
    EXPECT_TRUE(rates.Decide(ST_GSV, false));
    EXPECT_FALSE(rates.Decide(ST_GSV, false));
    EXPECT_TRUE(rates.Decide(ST_GSV, false));
}

// A receiver of every system sends per fix a GGA (two talkers), a GSA per system and a GSV group
// per system: at rate 2 every other fix is kept whole, not every other system.
TEST(LogRates, WithEveryTalkerTheRateCountsFixes)
{
    CLogRates rates;
    for (auto& rule : rates.m_rules) rule.m_nRate = 2;
    struct Line {
        int type;
        bool more;
    };
    // The three GSV lines are two groups, one of two messages and one of a single message. Counted
    // by group, the second would be skipped at rate 2; sharing an epoch, both follow one decision.
    const Line fix[] = {{ST_GGA, false}, {ST_GGA, false}, {ST_RMC, false}, {ST_GSA, false}, {ST_GSA, false},
                        {ST_GSA, false}, {ST_GSV, true},  {ST_GSV, false}, {ST_GSV, false}, {ST_VTG, false}};
    std::string got;
    // The epoch is what tells Decide that a line belongs to the same fix. The first line of a type
    // with a new epoch is counted, and later ones of that type repeat its answer.
    for (double epoch : {100.0, 101.0, 102.0, 103.0}) {
        for (const Line& line : fix) got += rates.Decide(line.type, line.more, epoch) ? '1' : '0';
        got += ' ';
    }
    // GSV's first group is written, the others types' second sentence (as one talker has it).
    EXPECT_EQ(got, "0000001110 1111110001 0000001110 1111110001 ");

    // The same epoch again, after other lines: the same answers, nothing counted twice.
    EXPECT_TRUE(rates.Decide(ST_GGA, false, 103.0));
    EXPECT_FALSE(rates.Decide(ST_GSV, false, 103.0));
    // A counter reset forgets the epoch too.
    rates.ResetCounters();
    // Just before the reset the answers for epoch 103 were false for GSV and true for GGA. Both
    // turn round: GSV is at its first group again, and GGA at count 1 of 2.
    EXPECT_TRUE(rates.Decide(ST_GSV, false, 103.0));
    EXPECT_FALSE(rates.Decide(ST_GGA, false, 103.0));
}

// A type outside the indexes 0 to 4 of the five rules has no rate or counter, only the one switch.
TEST(LogRates, OthersFollowTheirSwitchAlone)
{
    CLogRates rates;
    // 5 is the first value past the rules and the negative ones lie before them, so both ends of
    // the range check are covered.
    for (int type : {-1, 5, 99, -7}) EXPECT_TRUE(rates.Decide(type, false)) << type;
    rates.m_bLogOthers = false;
    for (int type : {-1, 5}) EXPECT_FALSE(rates.Decide(type, true)) << type;
    // The switches of the five types do not touch the others.
    for (auto& rule : rates.m_rules) rule.m_bRecord = false;
    rates.m_bLogOthers = true;
    EXPECT_TRUE(rates.LogThisOther());
}

// A reset sets back the counts but keeps the rates. A changed rate keeps the count and is used
// from the next line on.
TEST(LogRates, ResetStartsCountingAgainAndNewRatesApplyToTheNextLine)
{
    CLogRates rates;
    rates.m_rules[ST_GGA].m_nRate = 4;
    rates.m_rules[ST_GSV].m_nRate = 2;
    EXPECT_EQ(Pattern([&] { return rates.LogThisGGA(); }, 3), "000");
    EXPECT_EQ(GsvPattern(rates, {2}), "11");
    rates.ResetCounters();
    // Three GGAs came before the reset. Had their count survived, the first one here would be the
    // 4th and be written at once.
    EXPECT_EQ(Pattern([&] { return rates.LogThisGGA(); }, 8), "00010001");
    // Without the reset the first group here would be the second one at rate 2, and so be skipped.
    EXPECT_EQ(GsvPattern(rates, {2, 2}), "11 00");

    // 8 GGAs counted: rate 3 from now on writes the 9th, 12th, 15th ...
    rates.m_rules[ST_GGA].m_nRate = 3;
    // These are counts 9 to 18, and the multiples of 3 among them are 9, 12, 15 and 18.
    EXPECT_EQ(Pattern([&] { return rates.LogThisGGA(); }, 10), "1001001001");

    rates.ResetCounters();
    EXPECT_EQ(GsvPattern(rates, {2}), "11"); // the first group after a reset is written
    EXPECT_EQ(Pattern([&] { return rates.LogThisGGA(); }, 3), "001");
}

// The count is a 32-bit unsigned number that wraps to 0. The spacing survives because 1, 2 and 16
// divide 2 to the power of 32; a rate of 3 would slip by one at the wrap, so it isn't tested here.
TEST(LogRates, CountersRunOverWithoutLosingTheRhythm)
{
    for (int rate : {1, 2, 16}) {
        CLogRates rates;
        rates.m_rules[ST_GGA].m_nRate = rate;
        // Starting 40 below the maximum, the 41st of the 80 sentences brings the count to 0, so
        // the wrap falls in the middle of the run.
        rates.m_rules[ST_GGA].m_nCount = std::numeric_limits<std::uint32_t>::max() - 40;
        rates.m_rules[ST_GSV].m_nRate = rate;
        rates.m_rules[ST_GSV].m_nCount = std::numeric_limits<std::uint32_t>::max() - 40;
        // -1 means nothing has been written yet. The first hit only sets the mark, and the
        // distance is checked from the second one on.
        int last = -1, lastGroup = -1;
        for (int i = 0; i < 80; ++i) {
            if (rates.LogThisGGA()) {
                if (last >= 0) {
                    EXPECT_EQ(i - last, rate) << "rate " << rate << " at " << i;
                }
                last = i;
            }
            // Each call closes a group of one message, so the GSV count moves once per round like
            // the GGA count.
            if (rates.LogThisGSV(false)) {
                if (lastGroup >= 0) {
                    EXPECT_EQ(i - lastGroup, rate) << "GSV rate " << rate << " at " << i;
                }
                lastGroup = i;
            }
        }
        // 80 steps from the maximum less 40 end at 39, which shows that the count did wrap and
        // wasn't reset or held at its limit.
        EXPECT_EQ(rates.m_rules[ST_GGA].m_nCount, 39u);
    }
}

// The number at the start of the text counts: blanks before it and anything after it are ignored.
// An empty, wordy, negative or too large text leaves the rate at 2. A type that isn't recorded
// gets rate 0 whatever its text says.
TEST(LogRates, RateTextsBecomeRatesOfRecordedTypes)
{
    struct Case {
        bool record;
        const char* text;
        int expected; // the rate was 2 before
    };
    const Case cases[] = {
        {true, "8", 8},           {true, "16 ", 16}, {true, " 4", 4},   {true, "4abc", 4},
        {true, "0", 0},           {true, "abc", 2},  {true, "", 2},     {true, "-4", 2},
        {true, "99999999999", 2}, {false, "8", 0},   {false, "abc", 0},
    };
    for (const Case& c : cases) {
        CLogRates rates;
        for (auto& rule : rates.m_rules) {
            rule.m_bRecord = c.record;
            rule.m_nRate = 2;
            rule.m_strRate = c.text;
            // A count other than 0 shows that applying the texts doesn't restart the rhythm.
            rule.m_nCount = 7;
        }
        rates.ApplyRateTexts();
        for (const auto& rule : rates.m_rules) {
            EXPECT_EQ(rule.m_nRate, c.expected) << '"' << c.text << "\" record " << c.record;
            EXPECT_EQ(rule.m_strRate, c.text);
            EXPECT_EQ(rule.m_nCount, 7u);
        }
    }
    // Reads the leading number as ApplyRateTexts does, so " -16x" is negative, while "x-1" has no
    // leading number and isn't.
    EXPECT_TRUE(CLogRates::IsNegativeRate("-1"));
    EXPECT_TRUE(CLogRates::IsNegativeRate(" -16x"));
    EXPECT_FALSE(CLogRates::IsNegativeRate("0"));
    EXPECT_FALSE(CLogRates::IsNegativeRate("x-1"));
}

TEST(LogRates, SettingsPersist)
{
    // First run: nothing stored, everything recorded at rate 1.
    CLogRates first;
    // Load has to find an empty key here, so nothing saved by another test may be left in it.
    first.Load();
    for (const auto& rule : first.m_rules) {
        EXPECT_TRUE(rule.m_bRecord);
        EXPECT_EQ(rule.m_nRate, 1);
        EXPECT_EQ(rule.m_strRate, "1");
    }
    EXPECT_TRUE(first.m_bLogOthers);

    CLogRates saved;
    const int values[] = {4, 8, 16, 0, 3}; // GGA, GSA, GSV, RMC, VTG
    // Only the rates are set and the record flags stay on. Just the rate is looked up per type
    // below, with 0 standing for a type that isn't recorded, so RMC comes back with its flag off.
    for (int type = 0; type < CLogRates::kTypes; ++type) saved.m_rules[type].m_nRate = values[type];
    saved.m_bLogOthers = false;
    saved.Save();
    EXPECT_EQ(Stored("GGARate"), 4);
    EXPECT_EQ(Stored("GSARate"), 8);
    EXPECT_EQ(Stored("GSVRate"), 16);
    EXPECT_EQ(Stored("RMCRate"), 0);
    EXPECT_EQ(Stored("VTGRate"), 3);
    EXPECT_EQ(Stored("LogOthers"), 0);

    CLogRates loaded;
    // Counts other than 0, so that the check below shows Load starts the counting afresh.
    for (auto& rule : loaded.m_rules) rule.m_nCount = 5;
    loaded.Load();
    for (int type = 0; type < CLogRates::kTypes; ++type) {
        const auto& rule = loaded.m_rules[type];
        EXPECT_EQ(rule.m_nRate, values[type]);
        EXPECT_EQ(rule.m_strRate, std::to_string(values[type]));
        EXPECT_EQ(rule.m_bRecord, values[type] != 0);
        EXPECT_EQ(rule.m_nCount, 0u);
    }
    EXPECT_FALSE(loaded.m_bLogOthers);

    // Values that are not 4-byte numbers of 0 or more keep the defaults.
    {
        // Overwrites the values saved above with a 2-byte number, a negative one and a string. The
        // expected rate of 1 is then the default and neither the old value nor the odd one.
        CRegistryKey key(kKey, true);
        const std::int16_t shortValue = 8;
        key.Write("GGARate", shortValue);
        key.Write("GSARate", std::int32_t{-4});
        key.WriteString("GSVRate", "8");
        key.Write("LogOthers", std::int32_t{7});
    }
    CLogRates odd;
    odd.Load();
    EXPECT_EQ(odd.m_rules[ST_GGA].m_nRate, 1);
    EXPECT_EQ(odd.m_rules[ST_GSA].m_nRate, 1);
    EXPECT_EQ(odd.m_rules[ST_GSA].m_strRate, "1");
    EXPECT_EQ(odd.m_rules[ST_GSV].m_nRate, 1);
    // RMCRate still holds the 0 saved earlier: a bad value beside it doesn't make Load drop the
    // good ones.
    EXPECT_EQ(odd.m_rules[ST_RMC].m_nRate, 0);
    EXPECT_TRUE(odd.m_bLogOthers);
}

// ---- The dialog ----------------------------------------------------------------------------

namespace {

// Names, not type values: Check and Rate build the object names "recordGGA" and "rateGGA" from
// them. Others is kept apart because its rate box is disabled in any state.
const char* const kRowNames[] = {"GGA", "RMC", "GSV", "GSA", "VTG"};

QCheckBox* Check(QDialog& dlg, const QString& row)
{
    auto* box = dlg.findChild<QCheckBox*>("record" + row);
    // Names the missing control in the test output before the caller uses the pointer.
    EXPECT_NE(box, nullptr) << row.toStdString();
    return box;
}

QComboBox* Rate(QDialog& dlg, const QString& row)
{
    auto* box = dlg.findChild<QComboBox*>("rate" + row);
    EXPECT_NE(box, nullptr) << row.toStdString();
    return box;
}

// click() runs the connected handlers before it returns, so the next line of a test can already
// check the result.
void Click(QDialog& dlg, const char* button) { dlg.findChild<QPushButton*>(button)->click(); }

// Shows the dialog modally and lets act work its controls as the user would; a dialog act leaves
// open is closed with -1.
int RunDialog(CLogSettingsDlg& dlg, const std::function<void(CLogSettingsDlg&)>& act)
{
    // exec() blocks, so the work is queued first and runs from the dialog's own event loop. The
    // references captured here stay valid because exec() has not returned by then.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<CLogSettingsDlg*>(QApplication::activeModalWidget());
        if (!shown) {
            ADD_FAILURE() << "the dialog is not the modal window";
            // Without this, exec() would wait forever for input that never comes.
            dlg.done(-1);
            return;
        }
        act(*shown);
        // An ASSERT that fails inside act returns from act alone and leaves the dialog open, which
        // would hang the run. -1 differs from both QDialog::Accepted and QDialog::Rejected, so
        // result checks notice it.
        if (shown->isVisible()) shown->done(-1);
    });
    return dlg.exec();
}

// Row name -> "checked,enabled,text" of its check box and rate box.
std::string RowState(QDialog& dlg, const QString& row)
{
    return std::string(Check(dlg, row)->isChecked() ? "checked" : "unchecked") + "," +
           (Rate(dlg, row)->isEnabled() ? "enabled" : "disabled") + "," +
           Rate(dlg, row)->currentText().toStdString();
}

} // namespace

TEST(LogSettingsDialog, FirstRunShowsEverythingRecordedAtRateOne)
{
    CLogSettingsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "LogSettings");
    const int result = RunDialog(dlg, [](CLogSettingsDlg& d) {
        for (const char* row : kRowNames) {
            EXPECT_EQ(RowState(d, row), "checked,enabled,1") << row;
            QComboBox* box = Rate(d, row);
            EXPECT_TRUE(box->isEditable());
            QStringList items;
            for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
            EXPECT_EQ(items, QStringList({"1", "2", "4", "8", "16"}));
        }
        EXPECT_TRUE(Check(d, "Others")->isChecked());
        EXPECT_EQ(Check(d, "Others")->text(), "others");
        QComboBox* others = Rate(d, "Others");
        EXPECT_FALSE(others->isEnabled());
        // The box for the others has nine entries up to 100 but can't be used, since those lines
        // follow their switch alone.
        EXPECT_EQ(others->count(), 9);
        EXPECT_EQ(others->itemText(8), "100");
        auto* profile = d.findChild<QComboBox*>("profile");
        // -1 means that no profile is chosen, even though the rates shown are those of Full Rate.
        EXPECT_EQ(profile->currentIndex(), -1);
        ASSERT_EQ(profile->count(), 3);
        EXPECT_EQ(profile->itemText(0), "Full Rate (<800KB/h)");
        EXPECT_EQ(profile->itemText(1), "Moderate (<100KB/h)");
        EXPECT_EQ(profile->itemText(2), "Low Rate (<30KB/h)");
        EXPECT_TRUE(d.findChild<QPushButton*>("ok")->isDefault());
        EXPECT_EQ(d.findChild<QPushButton*>("ok")->text(), "Ok");
        EXPECT_LE(d.width(), 240);
        Click(d, "cancel");
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

// A profile only fills in the controls. The rates and the stored values follow from what the
// controls hold when Ok is clicked.
TEST(LogSettingsDialog, ProfilesFillInTheControlsAndOkStoresThem)
{
    {
        CLogSettingsDlg dlg;
        const int result = RunDialog(dlg, [](CLogSettingsDlg& d) {
            auto* profile = d.findChild<QComboBox*>("profile");
            // A text no profile sets, so that the check after Low Rate can tell a kept text from a
            // rewritten one.
            Rate(d, "VTG")->setEditText("2");
            // Qt signals a new index only when it differs from the old one, so each step of this
            // test picks another profile.
            profile->setCurrentIndex(2); // Low Rate
            EXPECT_EQ(RowState(d, "GGA"), "checked,enabled,8");
            EXPECT_EQ(RowState(d, "RMC"), "checked,enabled,8");
            EXPECT_EQ(RowState(d, "GSV"), "checked,enabled,16");
            EXPECT_EQ(RowState(d, "GSA"), "checked,enabled,16");
            EXPECT_EQ(RowState(d, "VTG"), "unchecked,disabled,2"); // keeps its text
            EXPECT_FALSE(Check(d, "Others")->isChecked());
            profile->setCurrentIndex(0); // Full Rate
            for (const char* row : kRowNames) EXPECT_EQ(RowState(d, row), "checked,enabled,1") << row;
            EXPECT_TRUE(Check(d, "Others")->isChecked());
            profile->setCurrentIndex(1); // Moderate
            EXPECT_EQ(RowState(d, "GGA"), "checked,enabled,4");
            EXPECT_EQ(RowState(d, "RMC"), "checked,enabled,4");
            EXPECT_EQ(RowState(d, "GSV"), "checked,enabled,8");
            EXPECT_EQ(RowState(d, "GSA"), "checked,enabled,8");
            // The 1 comes from Full Rate just before; Moderate, like Low Rate, unchecks VTG
            // without touching its text.
            EXPECT_EQ(RowState(d, "VTG"), "unchecked,disabled,1");
            EXPECT_FALSE(Check(d, "Others")->isChecked());
            Click(d, "ok");
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.Rates().m_rules[ST_GSV].m_nRate, 8);
        // The box still says 1, but an unchecked row ends up with rate 0.
        EXPECT_EQ(dlg.Rates().m_rules[ST_VTG].m_nRate, 0);
        EXPECT_FALSE(dlg.Rates().m_bLogOthers);
    }
    EXPECT_EQ(Stored("GGARate"), 4);
    EXPECT_EQ(Stored("RMCRate"), 4);
    EXPECT_EQ(Stored("GSARate"), 8);
    EXPECT_EQ(Stored("GSVRate"), 8);
    EXPECT_EQ(Stored("VTGRate"), 0);
    EXPECT_EQ(Stored("LogOthers"), 0);

    // The next start.
    CLogSettingsDlg again;
    RunDialog(again, [](CLogSettingsDlg& d) {
        EXPECT_EQ(RowState(d, "GGA"), "checked,enabled,4");
        // Within one run the text would still be 1. After a restart it is made from the stored
        // rate, which is 0.
        EXPECT_EQ(RowState(d, "VTG"), "unchecked,disabled,0");
        EXPECT_FALSE(Check(d, "Others")->isChecked());
        // The chosen profile isn't remembered, although the rates loaded are exactly those of
        // Moderate.
        EXPECT_EQ(d.findChild<QComboBox*>("profile")->currentIndex(), -1);
        Click(d, "cancel");
    });
}

TEST(LogSettingsDialog, CheckBoxesSwitchTheirRateBoxes)
{
    {
        CLogSettingsDlg dlg;
        RunDialog(dlg, [](CLogSettingsDlg& d) {
            for (const char* row : kRowNames) {
                Check(d, row)->click();
                EXPECT_FALSE(Rate(d, row)->isEnabled()) << row;
                Check(d, row)->click();
                EXPECT_TRUE(Rate(d, row)->isEnabled()) << row;
            }
            Check(d, "Others")->click();
            // The rate box of the others stays disabled whichever way its check box is switched.
            EXPECT_FALSE(Rate(d, "Others")->isEnabled());
            Check(d, "Others")->click();
            EXPECT_FALSE(Rate(d, "Others")->isEnabled());
            Rate(d, "GGA")->setEditText("16");
            Check(d, "GGA")->click();
            Click(d, "ok");
        });
        // Unchecked: not recorded, whatever the box says; the text stays for this run.
        EXPECT_EQ(dlg.Rates().m_rules[ST_GGA].m_nRate, 0);
        // The same dialog object is run again: it fills the box from the kept text 16, not from
        // the rate 0.
        RunDialog(dlg, [](CLogSettingsDlg& d) {
            EXPECT_EQ(RowState(d, "GGA"), "unchecked,disabled,16");
            Click(d, "cancel");
        });
    }
    EXPECT_EQ(Stored("GGARate"), 0);
    CLogSettingsDlg restarted;
    RunDialog(restarted, [](CLogSettingsDlg& d) {
        EXPECT_EQ(RowState(d, "GGA"), "unchecked,disabled,0");
        EXPECT_EQ(RowState(d, "RMC"), "checked,enabled,1");
        Click(d, "cancel");
    });
}

TEST(LogSettingsDialog, CancelChangesNothingAndOkKeepsTheCounters)
{
    CLogSettingsDlg dlg;
    CLogRates& rates = dlg.Rates();
    // Two sentences are counted before the dialog opens, for the check of the counters at the end.
    rates.LogThisGGA();
    rates.LogThisGGA();
    RunDialog(dlg, [](CLogSettingsDlg& d) {
        d.findChild<QComboBox*>("profile")->setCurrentIndex(2);
        Rate(d, "GGA")->setEditText("2");
        Click(d, "cancel");
    });
    EXPECT_EQ(rates.m_rules[ST_GGA].m_nRate, 1);
    EXPECT_EQ(rates.m_rules[ST_GGA].m_strRate, "1");
    EXPECT_TRUE(rates.m_rules[ST_VTG].m_bRecord);
    EXPECT_TRUE(rates.m_bLogOthers);
    std::int32_t stored = 0;
    // The value must be absent, not merely unchanged, so this also needs a key without settings
    // from other tests.
    EXPECT_FALSE(CRegistryKey(kKey, false).Read("GGARate", stored));

    RunDialog(dlg, [](CLogSettingsDlg& d) {
        // The cancelled edit is gone.
        EXPECT_EQ(RowState(d, "GGA"), "checked,enabled,1");
        EXPECT_EQ(RowState(d, "VTG"), "checked,enabled,1");
        EXPECT_EQ(d.findChild<QComboBox*>("profile")->currentIndex(), -1);
        Rate(d, "GGA")->setEditText("2");
        Click(d, "ok");
    });
    EXPECT_EQ(rates.m_rules[ST_GGA].m_nRate, 2);
    // This is the check that proves the count was kept. After a reset the two calls below would
    // answer false and true just the same.
    EXPECT_EQ(rates.m_rules[ST_GGA].m_nCount, 2u);
    EXPECT_FALSE(rates.LogThisGGA()); // the 3rd since the reset
    EXPECT_TRUE(rates.LogThisGGA());
}

TEST(LogSettingsDialog, RateTextsThatAreNoRate)
{
    CLogSettingsDlg dlg;
    // A rate other than the default 1, so that a rate left alone can be told from one set back.
    dlg.Rates().m_rules[ST_RMC].m_nRate = 4;
    dlg.Rates().m_rules[ST_RMC].m_strRate = "4";
    RunDialog(dlg, [](CLogSettingsDlg& d) {
        Rate(d, "GSV")->setEditText("-2");
        Rate(d, "RMC")->setEditText("fast");
        Click(d, "ok");
        // A negative rate is refused and the dialog stays open for mending.
        EXPECT_TRUE(d.isVisible());
        // The message box is caught by the test support and recorded, so the click on Ok returns
        // and the test can go on.
        EXPECT_EQ(Seams().MessageTexts(), QStringList{"Rates must be 0 or more."});
        ASSERT_EQ(Seams().messages.size(), 1u);
        EXPECT_EQ(Seams().messages[0].caption, "LogSettings");
        // Only GSV is mended. RMC still says "fast", and the second Ok goes through, so a text
        // without a number is no reason to refuse.
        Rate(d, "GSV")->setEditText("2");
        Click(d, "ok");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(dlg.Rates().m_rules[ST_GSV].m_nRate, 2);
    // A text that is no number leaves the rate as it was.
    EXPECT_EQ(dlg.Rates().m_rules[ST_RMC].m_nRate, 4);
    // The text stays as typed for this run, while the key gets the rate 4.
    EXPECT_EQ(dlg.Rates().m_rules[ST_RMC].m_strRate, "fast");
    EXPECT_EQ(Stored("RMCRate"), 4);
    EXPECT_EQ(Seams().messages.size(), 1u);

    // Unchecked, a negative text is not looked at.
    RunDialog(dlg, [](CLogSettingsDlg& d) {
        // The same kind of text kept the dialog open above. Here the row is unchecked before Ok,
        // so its rate becomes 0 and no second message appears.
        Rate(d, "GGA")->setEditText("-1");
        Check(d, "GGA")->click();
        Click(d, "ok");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(dlg.Rates().m_rules[ST_GGA].m_nRate, 0);
    EXPECT_EQ(Seams().messages.size(), 1u);
}
