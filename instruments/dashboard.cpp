#include "instruments/dashboard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "geo/units.h"
#include "instruments/nightink.h"
#include "instruments/pagepicture.h"
#include "platform/canvas.h"
#include "platform/registrykey.h"

namespace {

const char kKey[] = "Software\\Tervion\\Dashboard";

// Control ids of the instruments (the widgets' object names carry them, for finding them).
constexpr int kClockId = 1237;
constexpr int kSpeedoId = 1234;
constexpr int kAltimeterId = 1235;
constexpr int kCompassId = 1236;
constexpr int kSatViewId = 1238;
constexpr int kMileageId = 1239;

// Default positions, in member order: clock, speedometer, altimeter, compass, satellite view,
// mileage counter.
constexpr std::int8_t kDefaultPositions[CDashboard::kWells] = {5, 4, 1, 2, 0, 3};

// A one-byte value of the store: the low byte of the field, read back as a signed byte.
std::int8_t ReadByte(CRegistryKey& key, const char* name, std::int8_t def)
{
    std::int8_t value = def;
    key.Read(name, value);
    return value;
}

// Modes and flags outside what the instrument knows (damaged settings) give its default. The one
// place where a stored mode byte becomes an instrument's mode type.
template <typename Mode>
Mode ModeOrDefault(std::int8_t mode, Mode highest, Mode def)
{
    return mode >= 1 && mode <= highest ? static_cast<Mode>(mode) : def;
}

int FlagOrDefault(std::int8_t flag, int def) { return flag == 0 || flag == 1 ? flag : def; }

// A stored double that is not a number would spoil every later sum.
void ReadFinite(CRegistryKey& key, const char* name, double& field)
{
    double value = field;
    if (key.Read(name, value) && std::isfinite(value)) field = value;
}

} // namespace

QRect CDashboard::WellRect(int index)
{
    // (left, top, right, bottom), right and bottom exclusive.
    static constexpr int kRects[7][4] = {
        {0, 84, 160, 244},   {0, 4, 80, 84},       {80, 4, 160, 84}, {160, 4, 240, 84},
        {160, 84, 240, 164}, {160, 164, 240, 244}, {0, 4, 240, 244},
    };
    if (index < 0 || index > kFullPage) index = 0;
    const int* r = kRects[index];
    return QRect(QPoint(r[0], r[1]), QSize(r[2] - r[0], r[3] - r[1]));
}

CDashboard::CDashboard(QWidget* parent)
    : QWidget(parent),
      m_clock(this),
      m_speedo(this),
      m_altimeter(this),
      m_compass(this),
      m_satView(this),
      m_mileage(this),
      m_all{&m_clock, &m_speedo, &m_altimeter, &m_compass, &m_satView, &m_mileage}
{
    setObjectName("dashboardPage");
    // The page paints every pixel itself: the bands around the instruments come from the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kWidth, kHeight);

    const std::pair<CGauge*, int> ids[] = {{&m_clock, kClockId},         {&m_speedo, kSpeedoId},
                                           {&m_altimeter, kAltimeterId}, {&m_compass, kCompassId},
                                           {&m_satView, kSatViewId},     {&m_mileage, kMileageId}};
    for (auto [gauge, id] : ids) gauge->setObjectName(QString::number(id));

    m_altimeter.SetScale(10, 10, 10);
    m_mileage.SetScale(100, 10, 10);
    ReadSettings();

    for (CGauge* gauge : m_all)
        connect(gauge, &CGauge::Tapped, this, [this, gauge](int, CGauge*) { OnGaugeTapped(gauge); });
    connect(&m_mileage, &CMileage::UnitsChanged, this, [this] {
        m_compass.SetHeading(m_compass.Value(), m_compass.Bearing(), TargetDistance(), m_mileage.Units());
        m_compass.update();
    });
}

CDashboard::~CDashboard() { WriteSettings(); }

void CDashboard::ReadSettings()
{
    CRegistryKey key(kKey, true);

    const UnitSystem speedoMode = ModeOrDefault(ReadByte(key, "SpeedoMode", 1), US_NAUTIC, US_METRIC);
    const int speedoDigital = FlagOrDefault(ReadByte(key, "SpeedoDigital", 1), 1);
    const std::int8_t speedoPosition = ReadByte(key, "SpeedoPosition", 4);
    const UnitSystem altimeterMode = ModeOrDefault(ReadByte(key, "AltimeterMode", 1), US_IMPERIAL, US_METRIC);
    const int altimeterDigital = FlagOrDefault(ReadByte(key, "AltimeterDigital", 0), 0);
    const std::int8_t altimeterPosition = ReadByte(key, "AltimeterPosition", 1);
    const UnitSystem mileageMode = ModeOrDefault(ReadByte(key, "MileageMode", 1), US_NAUTIC, US_METRIC);
    const int mileageDigital = FlagOrDefault(ReadByte(key, "MileageDigital", 0), 0);
    const std::int8_t mileagePosition = ReadByte(key, "MileagePosition", 3);
    const clockface::Mode clockMode = ModeOrDefault(ReadByte(key, "ClockMode", 1), clockface::UtcTime,
                                                    clockface::LocalTime);
    const int clockDigital = FlagOrDefault(ReadByte(key, "ClockDigital", 0), 0);
    const std::int8_t clockPosition = ReadByte(key, "ClockPosition", 5);
    const int compassDigital = FlagOrDefault(ReadByte(key, "CompassDigital", 0), 0);
    const std::int8_t compassPosition = ReadByte(key, "CompassPosition", 2);
    const CSatView::DiscNumber satViewMode = ModeOrDefault(ReadByte(key, "SatViewMode", 1), CSatView::ModePRN,
                                                           CSatView::ModeSNR);
    const std::int8_t satViewPosition = ReadByte(key, "SatViewPosition", 0);

    m_speedo.SetModeRaw(speedoMode);
    m_speedo.SetDigital(speedoDigital);
    m_altimeter.SetModeRaw(altimeterMode);
    m_altimeter.SetDigital(altimeterDigital);
    m_mileage.SetModeRaw(mileageMode);
    m_mileage.SetDigital(mileageDigital);
    m_clock.SetModeRaw(clockMode);
    m_clock.SetDigital(clockDigital);
    m_compass.SetDigital(compassDigital);
    m_satView.SetModeRaw(satViewMode);

    double total = 0.0;
    ReadFinite(key, "MileageTotal", total);
    m_mileage.SetTotal(total);
    double offset = 0.0;
    ReadFinite(key, "AltimeterOffset", offset);
    m_altimeter.SetOffset(offset);

    int night = 0;
    key.Read("NightMode", night);
    SetNightMode(night != 0, false);

    // Every well needs exactly one instrument: positions that are out of range or taken twice
    // (damaged settings) give the first-start arrangement.
    const std::int8_t stored[kWells] = {clockPosition,   speedoPosition,  altimeterPosition,
                                        compassPosition, satViewPosition, mileagePosition};
    bool valid = true;
    bool taken[kWells] = {};
    for (std::int8_t position : stored) {
        if (position < 0 || position >= kWells || taken[position]) {
            valid = false;
            break;
        }
        taken[position] = true;
    }
    for (int i = 0; i < kWells; ++i) m_all[i]->SetPosition(valid ? stored[i] : kDefaultPositions[i]);

    // Placed in the order they were always made: satellite view, altimeter, compass, speedometer,
    // mileage counter, clock (the later ones lie above the earlier ones).
    for (CGauge* gauge : {static_cast<CGauge*>(&m_satView), static_cast<CGauge*>(&m_altimeter),
                          static_cast<CGauge*>(&m_compass), static_cast<CGauge*>(&m_speedo),
                          static_cast<CGauge*>(&m_mileage), static_cast<CGauge*>(&m_clock)}) {
        gauge->setGeometry(WellRect(gauge->Position()));
        gauge->raise();
        gauge->show();
        if (gauge->Position() == 0) m_pBig = gauge;
    }

    int exclusive = 0;
    key.Read("ExclusiveMode", exclusive);
    if (exclusive != 0) SetExclusive(true);
}

void CDashboard::WriteSettings()
{
    CRegistryKey key(kKey, true);
    auto byte = [](int value) { return static_cast<std::int8_t>(value); };
    key.Write("SpeedoMode", byte(m_speedo.Mode()));
    key.Write("SpeedoDigital", byte(m_speedo.IsDigital()));
    key.Write("SpeedoPosition", byte(m_speedo.Position()));
    key.Write("AltimeterMode", byte(m_altimeter.Mode()));
    key.Write("AltimeterDigital", byte(m_altimeter.IsDigital()));
    key.Write("AltimeterPosition", byte(m_altimeter.Position()));
    key.Write("AltimeterOffset", m_altimeter.Offset());
    key.Write("MileageMode", byte(m_mileage.Mode()));
    key.Write("MileageDigital", byte(m_mileage.IsDigital()));
    key.Write("MileagePosition", byte(m_mileage.Position()));
    key.Write("MileageTotal", m_mileage.Total());
    key.Write("ClockMode", byte(m_clock.Mode()));
    key.Write("ClockDigital", byte(m_clock.IsDigital()));
    key.Write("ClockPosition", byte(m_clock.Position()));
    key.Write("SatViewMode", byte(m_satView.Mode()));
    key.Write("SatViewPosition", byte(m_satView.Position()));
    key.Write("CompassDigital", byte(m_compass.IsDigital()));
    key.Write("CompassPosition", byte(m_compass.Position()));
    key.Write("NightMode", static_cast<int>(m_bNightMode));
    key.Write("ExclusiveMode", static_cast<int>(m_bExclusive));
}

CGauge* CDashboard::InstrumentAt(int position) const
{
    for (CGauge* gauge : m_all)
        if (gauge->Position() == position) return gauge;
    return nullptr;
}

void CDashboard::OnGaugeTapped(CGauge* gauge)
{
    const int position = gauge->Position();
    if (position == 0) {
        SetExclusive(!m_bExclusive);
        return;
    }
    // While one instrument fills the page the others are hidden and cannot be tapped; a swap then
    // would leave the full-page background on a small instrument.
    if (m_bExclusive || position < 1 || position >= kWells || !m_pBig) return;
    CGauge* big = m_pBig;
    gauge->setGeometry(WellRect(0));
    gauge->SetPosition(0);
    big->setGeometry(WellRect(position));
    big->SetPosition(position);
    m_pBig = gauge;
}

void CDashboard::SetExclusive(bool on)
{
    m_bExclusive = on;
    if (!m_pBig) return; // only while the instruments are being placed
    if (on) {
        m_pBig->SetBackgroundId(pagepicture::kOneWell);
        m_pBig->raise();
        m_pBig->setGeometry(WellRect(kFullPage));
    } else {
        m_pBig->SetBackgroundId(pagepicture::kSixWells);
        m_pBig->setGeometry(WellRect(0));
    }
    for (CGauge* gauge : m_all)
        if (gauge != m_pBig) gauge->setVisible(!on);
    update(); // the bands around the instrument area follow the picture
    emit ExclusiveChanged(on);
}

void CDashboard::SetNightMode(bool on, bool redraw)
{
    m_bNightMode = on;
    for (CGauge* gauge : m_all) gauge->SetNightMode(on, redraw);
    if (redraw) update();
}

void CDashboard::ResetGauges()
{
    m_speedo.Reset();
    m_satView.Reset();
    m_compass.Reset();
    m_altimeter.Reset();
    m_clock.Reset();
}

bool CDashboard::IsAllMetric() const
{
    return m_speedo.Units() == US_METRIC && m_altimeter.Units() == US_METRIC && m_mileage.Units() == US_METRIC;
}

bool CDashboard::IsAllImperial() const
{
    return m_speedo.Units() == US_IMPERIAL && m_altimeter.Units() == US_IMPERIAL &&
           m_mileage.Units() == US_IMPERIAL;
}

bool CDashboard::IsAllNautic() const { return m_speedo.Units() == US_NAUTIC && m_mileage.Units() == US_NAUTIC; }

void CDashboard::SetAltitude(double metres) { m_altimeter.SetValue(metres); }

void CDashboard::SetTimeOfDay(double utcSecondsOfDay) { m_clock.SetValue(utcSecondsOfDay); }

void CDashboard::SetSpeed(double kmh) { m_speedo.SetValue(kmh); }

void CDashboard::SetHeading(double course, double bearing, double metres)
{
    m_dTargetMetres = metres;
    m_compass.SetHeading(course, bearing, TargetDistance(), m_mileage.Units());
}

double CDashboard::TargetDistance() const
{
    // The compass shows the distance in the mileage counter's long unit.
    return m_dTargetMetres < 0.0 ? m_dTargetMetres : units::LongLength(m_dTargetMetres, m_mileage.Units());
}

void CDashboard::SetSatellites(const CNMEAParser& parser) { m_satView.SetSatellites(parser); }

void CDashboard::AddFix(const CRMCSentence& rmc, bool replaying) { m_mileage.AddFix(rmc, replaying); }

void CDashboard::SetLive(bool live)
{
    for (CGauge* gauge : {static_cast<CGauge*>(&m_speedo), static_cast<CGauge*>(&m_compass),
                          static_cast<CGauge*>(&m_altimeter), static_cast<CGauge*>(&m_clock)})
        gauge->SetStale(!live);
}

void CDashboard::paintEvent(QPaintEvent*)
{
    // The instruments cover rows 4 to 243; around them the page shows the bands of the picture
    // they are cut from (so the rims of the wells run on without a seam), below the picture its
    // bottom colour, all in the instruments' night red at night.
    QPainter p(this);
    const qreal dpr = CCanvas::PaintRatio(p);
    const int id = m_bExclusive ? pagepicture::kOneWell : pagepicture::kSixWells;
    const QImage& picture = pagepicture::Picture(id, dpr);
    const QColor strip = picture.pixelColor(0, picture.height() - 1);
    if (!m_bNightMode) {
        p.fillRect(rect(), strip);
        p.drawImage(QPointF(0, 0), picture);
        return;
    }
    static std::map<std::pair<int, qreal>, QImage> reds;
    QImage& night = reds[{id, dpr}];
    if (night.isNull()) night = nightink::Night(picture);
    p.fillRect(rect(), QColor(nightink::Night(strip.rgb())));
    p.drawImage(QPointF(0, 0), night);
}

void CDashboard::mousePressEvent(QMouseEvent* event)
{
    // Between the wells: nothing to tap there.
    QApplication::beep();
    QWidget::mousePressEvent(event);
}
