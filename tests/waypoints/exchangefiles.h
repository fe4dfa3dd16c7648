// Helpers of the GPX and LOC tests: files in a scratch folder, the reference tools, waypoint lists.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "support/seams.h" // PrintTo for Qt texts
#include "waypoints/exchange.h"
#include "waypoints/waypoint.h"

namespace exchangetest {

inline CWaypoint Waypoint(const QString& name, double lat, double lon, const QString& desc = {})
{
    CWaypoint w;
    w.m_strName = name;
    w.m_position.m_dLatitude = lat;
    w.m_position.m_dLongitude = lon;
    w.m_strDescription = desc;
    return w;
}

inline std::vector<CWaypoint> Items(const CWaypointList& list) { return {list.begin(), list.end()}; }

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs a reference tool (found on PATH) to its end; a hung one is killed after a minute.
inline ToolRun RunTool(const QString& program, const QStringList& args)
{
    ToolRun run;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        run.err = p.errorString().toUtf8();
        return run;
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        run.err = "timed out";
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// The fields of one CSV line as gpsbabel writes them: quoted with "", "" for a quote inside.
inline QStringList CsvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

class ExchangeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QString path = PathOf(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    // What gpsbabel makes of a small unicsv table, in the given output format ("gpx", "geo"...).
    QString MadeByGpsbabel(const QByteArray& csv, const QString& format, const QString& name)
    {
        QString in = Write(QStringLiteral("in.csv"), csv);
        QString out = PathOf(name);
        ToolRun run = RunTool(QStringLiteral("gpsbabel"), {"-i", "unicsv", "-f", in, "-o", format, "-F", out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return out;
    }

    QTemporaryDir m_dir;
};

// A list that an import must leave alone when it fails.
inline CWaypointList Untouchable()
{
    return {Waypoint(QStringLiteral("home"), 1.5, 2.5, QStringLiteral("keep me"))};
}

inline void ExpectUntouched(const CWaypointList& list)
{
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().m_strName, QStringLiteral("home"));
    EXPECT_EQ(list.front().m_strDescription, QStringLiteral("keep me"));
}

} // namespace exchangetest
