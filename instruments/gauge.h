// The base of every round instrument: a child widget over one white well of the dashboard's
// page picture. It paints a cut-out of the page picture and a cached static layer (face, scale,
// captions), then the dynamic part (needle, hands, readout) on every paint, and turns the whole
// image red on black in night mode. A tap is reported to the page; tap-and-hold (a press held
// still about half a second, a right click, or a touch tap-and-hold) opens the context menu at
// the press point.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/timesource.h"

class CCanvas;

class CGauge : public QWidget {
    Q_OBJECT
public:
    // caption: the instrument's window text ("Speed", "Heading", ...), drawn by some faces.
    // The hold of tap-and-hold is timed on time's clock.
    explicit CGauge(const QString& caption, QWidget* parent = nullptr,
                    platform::ITimeSource& time = platform::RealTime());
    ~CGauge() override;

    // --- virtual operations, overridden by the instruments ---
    // Appends the read-only info lines of the context menu (base: GetValueText()).
    virtual void AddInfoItems(QStringList& items);
    // A command item chosen: index is 1-based among the command items; others name nothing.
    virtual void OnMenuCommand(int index);
    virtual void Reset(); // base: SetValue(0.0)
    virtual QString GetValueText();
    // Stores the value and repaints only when it really changed (exact comparison).
    virtual void SetValue(double value);
    // Mode 0 is ignored; any other is stored and repainted.
    virtual void SetMode(int mode);
    virtual void FormatDigital(QString& out);
    virtual void ShowContextMenu(QPoint globalPos);
    virtual void DrawFace(CCanvas& canvas);    // base: tick ring of divisions x divisions / 2 per half turn
    virtual void DrawDigital(CCanvas& canvas); // base: FormatDigital centred, radius / 2 points
    virtual void DrawStatic(CCanvas& canvas);  // base: background cut-out, then DrawFace
    virtual void DrawPointer(CCanvas& canvas); // base: nothing

    // --- non-virtual ---
    void SetNightMode(bool on, bool redraw);
    // A stale instrument (no current value: the receiver is quiet or has no fix) is drawn under a
    // veil, day and night, analog and digital, so an old reading is not taken for a live one.
    void SetStale(bool stale);
    bool IsStale() const { return m_bStale; }
    void SetDigital(int digital); // re-renders the static layer only when it changes
    void SetModeRaw(int mode);    // when loading settings: stores the mode, nothing else
    void SetBackgroundId(int id); // 147 or 179; the static layer is rendered again
    // The tick ring with T ticks per half turn and a major tick every D ticks.
    void DrawTickRing(CCanvas& canvas, int ticksPerHalfTurn, int divisions) const;

    // The base value texts: GetValueText "%.2f" below 1, "%.4g" below 10000, else "%.0f";
    // FormatDigital "%.3f" below 10, "%.2f" below 100, "%.1f" below 1000, else "%.0f".
    static QString BaseValueText(double value);
    static QString BaseDigitalText(double value);
    // Red - orange - yellow - yellow-green - green for t in 0..1 (clamped).
    static void RampColour(float t, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

    // The finished image of the next paint, at the widget's size and pixel ratio (tests and
    // screenshots use it; paintEvent shows exactly this).
    QImage Render(qreal dpr = 0.0);
    // How often the static layer has been rendered (it must happen only when it was dirtied).
    int StaticRenderCount() const { return m_nStaticRenders; }
    bool IsStaticDirty() const { return m_bStaticDirty; }

    // From the current width, also before the first resize event of a hidden widget arrived.
    int Radius() const { return (width() - 1) / 2; }
    QString Caption() const { return m_strCaption; }
    int Mode() const { return m_nMode; }
    bool IsDigital() const { return m_bDigital; }
    bool IsNightMode() const { return m_bNightMode; }
    double Value() const { return m_dValue; }
    int Position() const { return m_nPosition; }
    void SetPosition(int position) { m_nPosition = static_cast<std::int8_t>(position); }

signals:
    // A plain tap (a release that was not a tap-and-hold), with the instrument's position.
    void Tapped(int position, CGauge* gauge);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override; // touch tap-and-hold gesture
    // Marks the static layer for rendering before the next paint and repaints.
    void InvalidateStatic();

    // Fields, in the order the instruments know them.
    int m_nBackgroundId = 147;
    std::int8_t m_nPosition = -1;
    std::int8_t m_nMode = 0;
    bool m_bNightMode = false;
    bool m_bOffersDigital = false;
    bool m_bDigital = false;
    QStringList m_commandItems;
    QStringList m_modeItems;
    int m_nDivisions = 10;
    double m_dValue = 0.0;
    QRect m_clientRect;
    int m_nRadius = 0;
    std::unique_ptr<CCanvas> m_pStatic;
    bool m_bStaticDirty = true;

private:
    QString m_strCaption;
    bool m_bStale = false;
    int m_nStaticRenders = 0;
    // What the last paint showed, and the widest strip a neighbour's repaint spills over.
    QImage m_lastImage;
    static constexpr int kSpillWidth = 2;
    QPoint m_staticOrigin; // where in the page picture the static layer was cut from
    // Geometry from the current size (resize events of hidden widgets come only when shown).
    void SyncGeometry();
    bool StaticIsCurrent(qreal dpr) const;
    QPoint PictureOrigin() const;
    // Tap-and-hold recognition.
    QPoint m_pressPos;
    bool m_bPressed = false;
    bool m_bHeld = false;
    std::unique_ptr<platform::ITimer> m_pHoldTimer; // single shot, running while a press may become a hold
    void OnHoldTimer();
};
