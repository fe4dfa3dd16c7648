// The "List" page: the GPS state as text in four titled sections (Reception, Dilution, Position,
// Heading) over a fixed background picture.
//
// The intake hands the page the parser after every GGA and every RMC with a fix; the row texts
// are rebuilt at once, but the screen is touched at most once a second, and then only in the
// value column. The page keeps its own unit system (stored as "OperationMode") and is told the
// coordinate format by the main frame.
#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "geo/coordformat.h"
#include "geo/units.h"
#include "link/consumers.h"
#include "platform/timesource.h"

class CCanvas;
class CNMEAParser;

class CGPSData : public QWidget, public IDataPageSink {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 240;
    static constexpr int kPageHeight = 268;
    static constexpr int kRepaintInterval = 1000; // ms
    // The part of the page the timer repaints: the value column of every section, as far right
    // and down as a value may be drawn (a wide value such as "687299.58 32U" reaches past x 230,
    // and would otherwise leave pieces of the previous text standing there).
    static constexpr QRect kValueColumn{QPoint(142, 0), QPoint(239, 246)};

    enum Section { Reception, Dilution, Position, Heading, SectionCount };

    struct CRow {
        QString label;
        QString value;
        bool stale = false; // an old value kept for orientation, drawn in grey
        bool operator==(const CRow&) const = default;
    };
    using CRowList = std::vector<CRow>;

    // Reads "OperationMode" (the unit system) and the dashboard's "NightMode"; starts the timer
    // on time's clock.
    explicit CGPSData(QWidget* parent = nullptr, platform::ITimeSource& time = platform::RealTime());
    // Writes "OperationMode".
    ~CGPSData() override;

    // IDataPageSink: remembers the parser, rebuilds every section and leaves the repaint to the
    // timer.
    void Update(const CNMEAParser& parser) override;
    // IDataPageSink: not live, the fix quality reads "no fix", speed and course are dashed and
    // the last position and altitude are drawn in grey; the rows are rebuilt at once.
    void SetLive(bool live) override;
    bool IsLive() const { return m_bLive; }

    // The main frame's first call, before any sentence: remembers the parser and builds the rows
    // from its still empty state, without asking for a repaint.
    void BuildRows(const CNMEAParser& parser);

    // Metric, Imperial or Nautic. Rebuilds Position and Heading when a parser is known and
    // repaints the whole page; the same value again does nothing. Any other value leaves the
    // speed and altitude texts empty.
    void SetUnits(UnitSystem unitSystem);
    // DD.DDDDDD, DDMM.MMMM, DDMMSS.SS or UTM. Rebuilds Position when a parser is known and
    // repaints the whole page; the same value again does nothing.
    void SetCoordFormat(CoordFormat coordFormat);
    // Red on black; not stored by the page (the dashboard owns "NightMode").
    void SetNightMode(bool on);

    UnitSystem Units() const { return m_nUnitSystem; }
    CoordFormat CoordinateFormat() const { return m_nCoordFormat; }
    bool IsNightMode() const { return m_bNightMode; }
    // Rows changed since the last timed repaint.
    bool IsDirty() const { return m_bDirty; }

    const CRowList& Rows(Section section) const;
    // Every row of the page in drawing order (Reception, Dilution, Position, Heading).
    QStringList Labels() const;
    QStringList ValueTexts() const;
    // The value of the row with this label ("" when there is none).
    QString Value(const QString& label) const;

    // The page as it is painted, at the given device pixel ratio (0: the widget's own).
    QImage Render(qreal dpr = 0.0) const;

    // The colours the page is drawn in, by day or by night.
    struct CInks {
        QColor paper, frame, band, dot, title, text, stale;
    };
    static const CInks& Inks(bool night);

    // The logical 240 x 246 background picture, drawn at the device pixel ratio.
    static QImage Background(qreal dpr, bool night = false);

    const platform::ITimer& RepaintTimer() const { return *m_pTimer; }

public slots:
    // Timer: repaint the value column when rows changed since the last time.
    void OnRepaintTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildReception();
    void BuildDilution();
    void BuildPosition();
    void BuildHeading();
    void RebuildAll();
    void Compose(CCanvas& canvas) const;
    static void DrawBackground(CCanvas& canvas, int dy, const CInks& inks);
    static void DrawSection(CCanvas& canvas, int x, int y, const QString& title, const CRowList& rows,
                            const CInks& inks);

    CoordFormat m_nCoordFormat = static_cast<CoordFormat>(0); // set by the main frame
    UnitSystem m_nUnitSystem = US_METRIC;
    CRowList m_position;
    CRowList m_reception;
    CRowList m_dilution;
    CRowList m_heading;
    bool m_bNightMode = false;
    bool m_bLive = true;
    const CNMEAParser* m_pParser = nullptr;
    bool m_bDirty = false;
    // A label changed since the last paint (e.g. "Altitude (geoid):" becoming "Altitude (corr.):"):
    // the timed repaint then covers the whole page, not only the value column.
    bool m_bLabelsDirty = false;
    std::unique_ptr<platform::ITimer> m_pTimer;
};
