#include "pages/gpsdata.h"

#include <string>

#include <QPaintEvent>
#include <QPainter>

#include "base/numtext.h"
#include "geo/distance.h"
#include "geo/position.h"
#include "nmea/parser.h"
#include "platform/canvas.h"
#include "platform/registrykey.h"

namespace {

const QString kMainKey = QStringLiteral("Software\\Tervion");
const QString kDashboardKey = QStringLiteral("Software\\Tervion\\Dashboard");

constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 246;
// Top rows of the four blue title bands of the picture, 16 rows high each.
constexpr int kBandTops[] = {10, 61, 126, 192};
constexpr int kBandHeight = 16;

// The page's colours by day, and by night the dark red of the rest of the window: black paper,
// the bands in the colour of a selected row, red print, and stale values in the colour of
// disabled text.
const CGPSData::CInks kDayInks{QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80), QColor(0x00, 0x00, 0xFF),
                               QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00),
                               QColor(0x80, 0x80, 0x80)};
const CGPSData::CInks kNightInks{QColor(0x00, 0x00, 0x00), QColor(0x40, 0x08, 0x02), QColor(0x58, 0x0C, 0x04),
                                 QColor(0xC8, 0x24, 0x10), QColor(0xF0, 0x40, 0x20), QColor(0xC8, 0x24, 0x10),
                                 QColor(0x8C, 0x1C, 0x0C)};
const QString kDash = QStringLiteral("--");

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString QualityText(int quality)
{
    switch (quality) {
    case 0: return QStringLiteral("no fix");
    case 1: return QStringLiteral("GPS fix");
    case 2: return QStringLiteral("DGPS fix");
    default: return QStringLiteral("?");
    }
}

// Empty for a fix type that has no text: nothing is appended then.
QString FixTypeText(int fixType)
{
    switch (fixType) {
    case 1: return QStringLiteral("n.a.");
    case 2: return QStringLiteral("2D");
    case 3: return QStringLiteral("3D");
    default: return QString();
    }
}

} // namespace

CGPSData::CGPSData(QWidget* parent, platform::ITimeSource& time) : QWidget(parent)
{
    setObjectName(QStringLiteral("gpsDataPage"));
    setFixedSize(kPageWidth, kPageHeight);
    // The page paints every pixel itself from one composed image.
    setAttribute(Qt::WA_OpaquePaintEvent);

    {
        CRegistryKey key(kMainKey, false);
        int units = m_nUnitSystem;
        // A unit system the page does not know (damaged settings) would leave the speed blank.
        if (key.Read(QStringLiteral("OperationMode"), units) && units >= US_METRIC && units <= US_NAUTIC)
            m_nUnitSystem = static_cast<UnitSystem>(units);
    }
    {
        CRegistryKey key(kDashboardKey, false);
        int night = 0;
        if (key.Read(QStringLiteral("NightMode"), night)) m_bNightMode = night != 0;
    }

    // The period is part of the behaviour: the real source's timers are precise.
    m_pTimer = time.CreateTimer([this] { OnRepaintTimer(); });
    m_pTimer->Start(std::chrono::milliseconds(kRepaintInterval), true);
}

CGPSData::~CGPSData()
{
    CRegistryKey key(kMainKey, true);
    key.Write(QStringLiteral("OperationMode"), static_cast<int>(m_nUnitSystem));
}

void CGPSData::Update(const CNMEAParser& parser)
{
    const QStringList labels = Labels();
    m_pParser = &parser;
    RebuildAll();
    if (Labels() != labels) m_bLabelsDirty = true;
    m_bDirty = true;
}

void CGPSData::SetLive(bool live)
{
    if (live == m_bLive) return;
    m_bLive = live;
    if (!m_pParser) return;
    RebuildAll();
    m_bDirty = true;
}

void CGPSData::BuildRows(const CNMEAParser& parser)
{
    m_pParser = &parser;
    RebuildAll();
}

void CGPSData::RebuildAll()
{
    BuildReception();
    BuildPosition();
    BuildDilution();
    BuildHeading();
}

void CGPSData::SetUnits(UnitSystem unitSystem)
{
    if (unitSystem == m_nUnitSystem) return;
    m_nUnitSystem = unitSystem;
    if (!m_pParser) return;
    BuildPosition();
    BuildHeading();
    update();
}

void CGPSData::SetCoordFormat(CoordFormat coordFormat)
{
    if (coordFormat == m_nCoordFormat) return;
    m_nCoordFormat = coordFormat;
    if (!m_pParser) return;
    BuildPosition();
    update();
}

void CGPSData::SetNightMode(bool on)
{
    m_bNightMode = on;
    update();
}

void CGPSData::BuildReception()
{
    const CNMEAParser& p = *m_pParser;
    m_reception.clear();
    m_reception.push_back({QStringLiteral("Satellites in use:"),
                           Text(tervion::Format("%d of %d sats", p.Sky().Used(), p.Sky().InView()))});
    QString quality = QualityText(m_bLive ? p.m_gga.m_nQuality : 0);
    const QString fixType = FixTypeText(p.m_gsa.m_nFixType);
    if (m_bLive && !fixType.isEmpty()) quality += QStringLiteral(" / ") + fixType;
    m_reception.push_back({QStringLiteral("Quality of fix:"), quality});
}

void CGPSData::BuildDilution()
{
    const CGSASentence& gsa = m_pParser->m_gsa;
    // Averages exist only once a sample is in the window (the window answers NaN before); a
    // window of zero dilutions prints 0 as well.
    const bool averages = gsa.m_hdopWindow.Count() > 0 && gsa.m_hdopWindow.Sum() != 0.0;
    const double avgP = averages ? gsa.GetAvgPDOP() : 0.0;
    const double avgH = averages ? gsa.GetAvgHDOP() : 0.0;
    const double avgV = averages ? gsa.GetAvgVDOP() : 0.0;
    auto pair = [](double latest, double average) {
        return Text(tervion::Format("%05.2lf %05.2lf", latest, average));
    };
    m_dilution.clear();
    m_dilution.push_back({QStringLiteral("Position DOP:"), pair(gsa.m_dPDOP, avgP)});
    m_dilution.push_back({QStringLiteral("Horizontal DOP:"), pair(gsa.m_dHDOP, avgH)});
    m_dilution.push_back({QStringLiteral("Vertical DOP:"), pair(gsa.m_dVDOP, avgV)});
}

void CGPSData::BuildPosition()
{
    const CGGASentence& gga = m_pParser->m_gga;
    m_position.clear();
    if (m_nCoordFormat == CF_UTM) {
        double northing = 0.0, easting = 0.0;
        std::string zone;
        gga.m_position.ToUTM(northing, easting, zone);
        m_position.push_back({QStringLiteral("Easting Zone:"), Text(tervion::Format("%.2f %s", easting, zone))});
        m_position.push_back({QStringLiteral("Northing:"), Text(tervion::Format("%.2f", northing))});
    } else {
        std::string latitude, longitude;
        gga.m_position.FormatLatitude(latitude, m_nCoordFormat, true);
        gga.m_position.FormatLongitude(longitude, m_nCoordFormat, true);
        m_position.push_back({QStringLiteral("Latitude:"), Text(latitude)});
        m_position.push_back({QStringLiteral("Longitude:"), Text(longitude)});
    }

    // Heights of the page are in feet for sailors too: nautical miles say nothing about altitude.
    std::string altitude;
    const UnitSystem system = m_nUnitSystem == US_NAUTIC ? US_IMPERIAL : m_nUnitSystem;
    CDistance(m_pParser->ShownAltitude()).Format(altitude, system);
    // "(geoid)": above the geoid (mean sea level) as received; "(corr.)": the separation was taken
    // off a receiver's ellipsoidal height.
    m_position.push_back({m_pParser->AltitudeCorrected() ? QStringLiteral("Altitude (corr.):")
                                                         : QStringLiteral("Altitude (geoid):"),
                          Text(altitude)});
    if (!m_bLive)
        for (CRow& row : m_position) row.stale = true;
}

void CGPSData::BuildHeading()
{
    const CRMCSentence& rmc = m_pParser->m_rmc;
    QString speed;
    switch (m_nUnitSystem) {
    case US_METRIC: speed = Text(tervion::Format("%.1lf km/h", rmc.m_dSpeedKmh)); break;
    case US_IMPERIAL: speed = Text(tervion::Format("%.1lf mph", rmc.m_dSpeedKmh * units::kKmhToMph)); break;
    // Knots as the receiver sent them, not converted back from km/h.
    case US_NAUTIC: speed = Text(tervion::Format("%.1lf knots", rmc.m_dSpeedKnots)); break;
    default: break;
    }
    QString course = Text(tervion::Format("%.1lf \u00B0", rmc.m_dCourse));
    if (!m_bLive) {
        // An old speed or course says nothing about now: dashes, the unit kept.
        const qsizetype unit = speed.indexOf(u' ');
        speed = unit < 0 ? kDash : kDash + speed.mid(unit);
        course = kDash + QStringLiteral(" \u00B0");
    }
    m_heading.clear();
    m_heading.push_back({QStringLiteral("Speed:"), speed});
    m_heading.push_back({QStringLiteral("Heading:"), course});
}

const CGPSData::CRowList& CGPSData::Rows(Section section) const
{
    switch (section) {
    case Reception: return m_reception;
    case Dilution: return m_dilution;
    case Position: return m_position;
    case Heading:
    default: return m_heading;
    }
}

QStringList CGPSData::Labels() const
{
    QStringList labels;
    for (const CRowList* rows : {&m_reception, &m_dilution, &m_position, &m_heading})
        for (const CRow& row : *rows) labels << row.label;
    return labels;
}

QStringList CGPSData::ValueTexts() const
{
    QStringList values;
    for (const CRowList* rows : {&m_reception, &m_dilution, &m_position, &m_heading})
        for (const CRow& row : *rows) values << row.value;
    return values;
}

QString CGPSData::Value(const QString& label) const
{
    for (const CRowList* rows : {&m_reception, &m_dilution, &m_position, &m_heading})
        for (const CRow& row : *rows)
            if (row.label == label) return row.value;
    return QString();
}

void CGPSData::OnRepaintTimer()
{
    if (!m_bDirty) return;
    if (m_bLabelsDirty)
        update();
    else
        update(kValueColumn);
    m_bDirty = false;
    m_bLabelsDirty = false;
}

const CGPSData::CInks& CGPSData::Inks(bool night) { return night ? kNightInks : kDayInks; }

// The picture drawn in code, with its top row at dy: a frame three pixels wide around the
// paper, four title bands, each with a dot.
void CGPSData::DrawBackground(CCanvas& canvas, int dy, const CInks& inks)
{
    canvas.FillRect(Rect(0, dy, kPictureWidth, dy + kPictureHeight), inks.frame);
    canvas.FillRect(Rect(3, dy + 3, kPictureWidth - 3, dy + kPictureHeight - 3), inks.paper);
    const CPen pen = canvas.SelectPen(CPen{inks.dot, 1, true});
    const CBrush brush = canvas.SelectBrush(CBrush{inks.dot, false});
    canvas.SetAntialias(true);
    for (int top : kBandTops) {
        canvas.FillRect(Rect(2, dy + top, 238, dy + top + kBandHeight), inks.band);
        // Columns 8-15, centred in the band.
        canvas.Ellipse(8, dy + top + 4, 16, dy + top + 12);
    }
    canvas.SetAntialias(false);
    canvas.SelectPen(pen);
    canvas.SelectBrush(brush);
}

QImage CGPSData::Background(qreal dpr, bool night)
{
    CCanvas canvas(QSize(kPictureWidth, kPictureHeight), dpr);
    DrawBackground(canvas, 0, Inks(night));
    return canvas.Image();
}

void CGPSData::DrawSection(CCanvas& canvas, int x, int y, const QString& title, const CRowList& rows,
                           const CInks& inks)
{
    const QFont titleFont = CCanvas::GaugeFont(10, 700);
    const QFont rowFont = CCanvas::GaugeFont(10, 400);
    const int flags = CCanvas::Left | CCanvas::Top;

    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    const QFont previous = canvas.SelectFont(titleFont);
    canvas.SetTextColor(inks.title);
    canvas.DrawText(title, x, y, 120, y + 28, flags);

    canvas.SelectFont(rowFont);
    canvas.SetTextColor(inks.text);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const CRow& row = rows[static_cast<std::size_t>(i)];
        const int top = y + 16 + 14 * i;
        const int bottom = y + 44 + 14 * i;
        canvas.DrawText(row.label, x + 4, top, 120, bottom, flags);
        canvas.SetTextColor(row.stale ? inks.stale : inks.text);
        canvas.DrawText(row.value, x + 120, top, 240, bottom, flags);
        canvas.SetTextColor(inks.text);
    }
    canvas.SelectFont(previous);
}

void CGPSData::Compose(CCanvas& canvas) const
{
    const CInks& inks = Inks(m_bNightMode);
    // Above and below the picture the page is paper.
    canvas.Fill(inks.paper);
    // The picture sits one row lower than its origin.
    DrawBackground(canvas, 1, inks);
    DrawSection(canvas, 22, 11, QStringLiteral("Reception"), m_reception, inks);
    DrawSection(canvas, 22, 62, QStringLiteral("Dilution"), m_dilution, inks);
    DrawSection(canvas, 22, 127, QStringLiteral("Position"), m_position, inks);
    DrawSection(canvas, 22, 192, QStringLiteral("Heading"), m_heading, inks);
}

QImage CGPSData::Render(qreal dpr) const
{
    if (dpr <= 0.0) dpr = devicePixelRatioF();
    CCanvas work(size(), dpr);
    Compose(work);
    return work.Image();
}

void CGPSData::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QImage image = Render(CCanvas::PaintRatio(p));
    p.setClipRegion(event->region());
    p.drawImage(QPointF(0, 0), image);
}
