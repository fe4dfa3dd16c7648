/*
 * Paints on small canvases and reads the pixels back, with most cases repeated at device pixel
 * ratios 1, 2 and 3. Drawing calls take logical coordinates, and results come back by two routes:
 * LogicalPixelIs inspects the whole block of device pixels behind one logical pixel, while Pixel()
 * gives a single colour per logical position. Shapes with straight logical edges can be held to
 * the first, stricter route; text and slanted strokes, which need not fill whole blocks, use the
 * second. No canvas outlives the test that made it, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "platform/canvas.h"

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);

// Every device pixel of the logical pixel (x, y) has the colour, whatever the pixel ratio.
::testing::AssertionResult LogicalPixelIs(const CCanvas& canvas, int x, int y, const QColor& colour)
{
    const QImage& image = canvas.Image();
    const qreal dpr = canvas.DevicePixelRatio();
    // Both ends are rounded from logical edges, so neighbouring logical pixels meet without gap or
    // overlap. At ratio 3, x = 2 gives x0 = 6 and x1 = 9, that is device columns 6 to 8.
    const int x0 = static_cast<int>(std::lround(x * dpr)), x1 = static_cast<int>(std::lround((x + 1) * dpr));
    const int y0 = static_cast<int>(std::lround(y * dpr)), y1 = static_cast<int>(std::lround((y + 1) * dpr));
    for (int dy = y0; dy < y1; ++dy)
        for (int dx = x0; dx < x1; ++dx) {
            // QImage::pixel counts in device pixels and ignores the image's ratio, hence the
            // scaled indices. The alpha is dropped here, so only red, green and blue are compared.
            const QColor actual = QColor::fromRgb(image.pixel(dx, dy));
            if (actual.rgb() != colour.rgb())
                return ::testing::AssertionFailure()
                       << "logical (" << x << ", " << y << ") device (" << dx << ", " << dy << ") is "
                       << actual.name().toStdString() << ", not " << colour.name().toStdString();
        }
    return ::testing::AssertionSuccess();
}

// The parameter is the device pixel ratio handed to each canvas.
class CanvasScale : public ::testing::TestWithParam<qreal> {};

INSTANTIATE_TEST_SUITE_P(Ratios, CanvasScale, ::testing::Values(1.0, 2.0, 3.0));

TEST_P(CanvasScale, KeepsLogicalSizeAtEveryRatio)
{
    CCanvas canvas(QSize(20, 10), GetParam());
    EXPECT_EQ(canvas.Size(), QSize(20, 10));
    // The image is measured in device pixels, so at ratio 3 the 20 x 10 canvas has a 60 x 30
    // image.
    EXPECT_EQ(canvas.Image().size(), QSize(qRound(20 * GetParam()), qRound(10 * GetParam())));
    EXPECT_DOUBLE_EQ(canvas.Image().devicePixelRatio(), GetParam());
    EXPECT_TRUE(LogicalPixelIs(canvas, 19, 9, kWhite)); // a new canvas is white
}

TEST_P(CanvasScale, FillRectExcludesRightAndBottomEdges)
{
    CCanvas canvas(QSize(10, 10), GetParam());
    // Rect takes left, top, right and bottom, unlike QRect with its width and height: this fills
    // columns 2 to 5 and rows 3 to 7.
    canvas.FillRect(Rect(2, 3, 6, 8), kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_TRUE(LogicalPixelIs(canvas, x, y, inside ? kRed : kWhite));
        }
}

TEST_P(CanvasScale, EllipseStaysInsideItsBoundingBox)
{
    CCanvas canvas(QSize(16, 12), GetParam());
    canvas.SelectPen(CPen{kBlack, 1});
    canvas.SelectBrush(CBrush{kRed});
    canvas.Ellipse(2, 2, 13, 9); // 11 x 7: pixels 2..12, 2..8, centre (7, 5)
    EXPECT_TRUE(LogicalPixelIs(canvas, 2, 5, kBlack));
    EXPECT_TRUE(LogicalPixelIs(canvas, 12, 5, kBlack));
    EXPECT_TRUE(LogicalPixelIs(canvas, 7, 2, kBlack));
    EXPECT_TRUE(LogicalPixelIs(canvas, 7, 8, kBlack));
    // One pixel beyond each of the four extremes must still be white, so the outline lies within
    // the box and does not straddle its edge.
    EXPECT_TRUE(LogicalPixelIs(canvas, 1, 5, kWhite));
    EXPECT_TRUE(LogicalPixelIs(canvas, 13, 5, kWhite));
    EXPECT_TRUE(LogicalPixelIs(canvas, 7, 1, kWhite));
    EXPECT_TRUE(LogicalPixelIs(canvas, 7, 9, kWhite));
    EXPECT_TRUE(LogicalPixelIs(canvas, 7, 5, kRed)); // brush inside
}

TEST_P(CanvasScale, PenOfWidthZeroDrawsOnePixelWithBothEndPoints)
{
    // Width 0 has to give the same picture as width 1 at every ratio, not a line one device pixel
    // thin.
    for (int width : {0, 1}) {
        SCOPED_TRACE(width);
        CCanvas canvas(QSize(12, 12), GetParam());
        canvas.SelectPen(CPen{kBlack, width});
        // Both end points belong to the line, so x runs over the seven pixels 2 to 8.
        canvas.Line(2, 5, 8, 5);
        canvas.Line(10, 1, 10, 9);
        for (int x = 2; x <= 8; ++x) {
            EXPECT_TRUE(LogicalPixelIs(canvas, x, 5, kBlack));
            // The rows on either side stay pure white, which a thicker or blurred stroke would
            // break.
            EXPECT_TRUE(LogicalPixelIs(canvas, x, 4, kWhite));
            EXPECT_TRUE(LogicalPixelIs(canvas, x, 6, kWhite));
        }
        EXPECT_TRUE(LogicalPixelIs(canvas, 1, 5, kWhite));
        EXPECT_TRUE(LogicalPixelIs(canvas, 9, 5, kWhite));
        for (int y = 1; y <= 9; ++y) {
            EXPECT_TRUE(LogicalPixelIs(canvas, 10, y, kBlack));
            EXPECT_TRUE(LogicalPixelIs(canvas, 9, y, kWhite));
            EXPECT_TRUE(LogicalPixelIs(canvas, 11, y, kWhite));
        }
        EXPECT_TRUE(LogicalPixelIs(canvas, 10, 0, kWhite));
        EXPECT_TRUE(LogicalPixelIs(canvas, 10, 10, kWhite));
    }
}

TEST_P(CanvasScale, SlantedLineDrawsBothEndPoints)
{
    CCanvas canvas(QSize(12, 12), GetParam());
    canvas.SelectPen(CPen{kBlack, 0});
    canvas.Line(1, 1, 7, 4);
    // Pixel() is used because a slanted stroke need not cover the whole device block of its end
    // points at ratios above 1.
    EXPECT_EQ(canvas.Pixel(1, 1).rgb(), kBlack.rgb());
    EXPECT_EQ(canvas.Pixel(7, 4).rgb(), kBlack.rgb());
    // One step beyond each end stays white, so the line is not lengthened to reach its end points.
    EXPECT_EQ(canvas.Pixel(8, 4).rgb(), kWhite.rgb());
    EXPECT_EQ(canvas.Pixel(0, 1).rgb(), kWhite.rgb());
}

TEST_P(CanvasScale, NullPenAndHollowBrushDrawNothing)
{
    CCanvas canvas(QSize(12, 12), GetParam());
    CPen pen;
    pen.null = true;
    CBrush brush;
    brush.null = true;
    canvas.SelectPen(pen);
    canvas.SelectBrush(brush);
    // The shapes reach across the whole canvas, so any stroke or fill that slipped through would
    // hit one of the pixels scanned below.
    canvas.Line(0, 0, 11, 11);
    canvas.Ellipse(0, 0, 12, 12);
    canvas.Polygon({{1, 1}, {10, 1}, {5, 10}});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(canvas.Pixel(x, y).rgb(), kWhite.rgb());
}

// The text box is where the text goes: centred, as wide and high as the text in the font.
QRect CentredBox(const CCanvas& canvas, const QString& text, const QRect& rect)
{
    // The size depends on the font selected in the canvas, so a test must call SelectFont before
    // it asks for the box.
    const QSize size = canvas.TextSize(text);
    // The halves are whole numbers, so an odd remainder goes to the right or bottom: text 13 wide
    // in a width of 80 starts 33 in and leaves 34 behind it.
    return QRect(rect.left() + (rect.width() - size.width()) / 2,
                 rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
}

int DarkPixels(const CCanvas& canvas, const QRect& area)
{
    int dark = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(canvas.Pixel(x, y).rgb()) < 100) ++dark;
    return dark;
}

TEST_P(CanvasScale, OpaqueTextBlanksOnlyTheTextBox)
{
    CCanvas canvas(QSize(80, 40), GetParam());
    // Red differs from both the white text background and the dark digits, so each pixel tells
    // which of the three it shows.
    canvas.Fill(kRed);
    canvas.SelectFont(CCanvas::GaugeFont(12, 400));
    const QString text = QStringLiteral("88");
    const QRect box = CentredBox(canvas, text, QRect(0, 0, 80, 40));
    // With an empty box right() would lie left of left(), and the corner checks below would mean
    // nothing.
    ASSERT_GT(box.width(), 0);
    canvas.DrawText(text, 0, 0, 80, 40);

    // The top row of a text cell lies above every digit: it shows the background box.
    EXPECT_EQ(canvas.Pixel(box.left(), box.top()).rgb(), kWhite.rgb());
    EXPECT_EQ(canvas.Pixel(box.right(), box.top()).rgb(), kWhite.rgb());
    // Outside the box the rectangle keeps what was there.
    EXPECT_EQ(canvas.Pixel(box.left() - 1, box.top()).rgb(), kRed.rgb());
    EXPECT_EQ(canvas.Pixel(box.right() + 1, box.top()).rgb(), kRed.rgb());
    EXPECT_EQ(canvas.Pixel(box.left(), box.top() - 1).rgb(), kRed.rgb());
    // The corner lies within the rectangle given to DrawText but outside the text box, so the
    // rectangle as a whole is not blanked.
    EXPECT_EQ(canvas.Pixel(0, 0).rgb(), kRed.rgb());
    // The white box alone has no dark pixel, so this shows that the digits were drawn too.
    EXPECT_GT(DarkPixels(canvas, box), 0);
}

TEST_P(CanvasScale, TransparentTextKeepsTheBackground)
{
    CCanvas canvas(QSize(80, 40), GetParam());
    canvas.Fill(kRed);
    canvas.SelectFont(CCanvas::GaugeFont(12, 400));
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    canvas.SetTextColor(kBlack);
    const QString text = QStringLiteral("88");
    const QRect box = CentredBox(canvas, text, QRect(0, 0, 80, 40));
    canvas.DrawText(text, 0, 0, 80, 40);
    // The same corners are white in opaque mode; here the red must show through.
    EXPECT_EQ(canvas.Pixel(box.left(), box.top()).rgb(), kRed.rgb());
    EXPECT_EQ(canvas.Pixel(box.right(), box.top()).rgb(), kRed.rgb());
    EXPECT_GT(DarkPixels(canvas, box), 0);
}

TEST(Canvas, TextBackgroundTakesTheBackgroundColour)
{
    CCanvas canvas(QSize(80, 40));
    canvas.Fill(kRed);
    canvas.SetBkColor(QColor(0x00, 0x80, 0x00));
    const QString text = QStringLiteral("1");
    // CentredBox takes width and height while DrawText takes right and bottom: (10, 10, 60, 20)
    // and (10, 10, 70, 30) are the same area.
    const QRect box = CentredBox(canvas, text, QRect(10, 10, 60, 20));
    canvas.DrawText(text, 10, 10, 70, 30);
    EXPECT_EQ(canvas.Pixel(box.left(), box.top()).rgb(), QColor(0x00, 0x80, 0x00).rgb());
}

TEST(Canvas, TextIsClippedToItsRectangle)
{
    CCanvas canvas(QSize(80, 40));
    canvas.Fill(kRed);
    canvas.SelectFont(CCanvas::GaugeFont(20, 400));
    // Nine digits are far wider than the ten columns 30 to 39, so without clipping their box would
    // cover the columns 29 and 40 checked below.
    canvas.DrawText(QStringLiteral("888888888"), 30, 10, 40, 30);
    EXPECT_EQ(canvas.Pixel(29, 10).rgb(), kRed.rgb());
    EXPECT_EQ(canvas.Pixel(40, 10).rgb(), kRed.rgb());
    EXPECT_EQ(canvas.Pixel(35, 9).rgb(), kRed.rgb());
}

TEST_P(CanvasScale, BlitXorCombinesEveryColourChannel)
{
    CCanvas a(QSize(6, 6), GetParam());
    CCanvas b(QSize(6, 6), GetParam());
    a.Fill(QColor(0x12, 0x34, 0x56));
    b.Fill(QColor(0xFF, 0x0F, 0xF0));
    // XOR with zero changes nothing, so the left half of a must keep its colour while the right
    // half changes.
    b.FillRect(Rect(0, 0, 3, 6), QColor(0x00, 0x00, 0x00));
    a.BlitXor(b);
    // Per channel: 0x12 ^ 0xFF = 0xED, 0x34 ^ 0x0F = 0x3B, 0x56 ^ 0xF0 = 0xA6.
    EXPECT_TRUE(LogicalPixelIs(a, 4, 2, QColor(0xED, 0x3B, 0xA6)));
    EXPECT_TRUE(LogicalPixelIs(a, 1, 2, QColor(0x12, 0x34, 0x56)));
    // Combining two opaque alpha bytes as well would give 0xFF ^ 0xFF = 0, a transparent pixel.
    EXPECT_EQ(qAlpha(a.Image().pixel(0, 0)), 0xFF);

    CCanvas white(QSize(6, 6), GetParam());
    white.Fill(kWhite);
    white.BlitXor(a);
    EXPECT_TRUE(LogicalPixelIs(white, 4, 2, QColor(0x12, 0xC4, 0x59)));
}

TEST_P(CanvasScale, BlitAndBlitFromCopyLogicalBlocks)
{
    const qreal dpr = GetParam();
    QImage page(qRound(40 * dpr), qRound(30 * dpr), QImage::Format_RGB32);
    page.setDevicePixelRatio(dpr);
    page.fill(kWhite);
    {
        QImage& target = page;
        // setPixel also counts in device pixels, so the logical block 20 to 22 by 10 to 11 is
        // scaled by hand.
        for (int y = qRound(10 * dpr); y < qRound(12 * dpr); ++y)
            for (int x = qRound(20 * dpr); x < qRound(23 * dpr); ++x) target.setPixel(x, y, kRed.rgb());
    }
    CCanvas canvas(QSize(10, 10), dpr);
    // Black appears nowhere in the page, so the white pixels checked below must have been copied
    // from it.
    canvas.Fill(kBlack);
    canvas.BlitFrom(page, 18, 9); // the red block (20..22, 10..11) lands at (2..4, 1..2)
    EXPECT_TRUE(LogicalPixelIs(canvas, 2, 1, kRed));
    EXPECT_TRUE(LogicalPixelIs(canvas, 4, 2, kRed));
    EXPECT_TRUE(LogicalPixelIs(canvas, 1, 1, kWhite));
    EXPECT_TRUE(LogicalPixelIs(canvas, 5, 2, kWhite));
    EXPECT_TRUE(LogicalPixelIs(canvas, 2, 3, kWhite));

    CCanvas copy(QSize(10, 10), dpr);
    copy.Blit(canvas);
    EXPECT_EQ(copy.Image(), canvas.Image());
}

TEST(Canvas, ImageTakenStaysAsItWas)
{
    CCanvas canvas(QSize(8, 8));
    canvas.FillRect(Rect(0, 0, 4, 4), kRed);
    // QImage is implicitly shared, so later drawing on the canvas must detach from this copy and
    // not paint into it.
    const QImage before = canvas.Image();
    canvas.FillRect(Rect(0, 0, 8, 8), kBlack);
    EXPECT_EQ(QColor::fromRgb(before.pixel(6, 6)).rgb(), kWhite.rgb());
    EXPECT_EQ(QColor::fromRgb(before.pixel(1, 1)).rgb(), kRed.rgb());
    EXPECT_EQ(canvas.Pixel(6, 6).rgb(), kBlack.rgb());
}

TEST(Canvas, SelectReturnsThePreviousState)
{
    CCanvas canvas(QSize(4, 4));
    const CPen blue{QColor(0, 0, 0xFF), 3};
    canvas.SelectPen(blue);
    const CPen previous = canvas.SelectPen(CPen{});
    EXPECT_EQ(previous.color, blue.color);
    EXPECT_EQ(previous.width, 3);
    const QFont big = CCanvas::GaugeFont(30, 600);
    canvas.SelectFont(big);
    // The font handed back is the one selected just before, which lets a caller restore it after
    // drawing.
    EXPECT_EQ(canvas.SelectFont(QFont()), big);
}

TEST(Canvas, PixelOutsideTheCanvasIsNoColour)
{
    CCanvas canvas(QSize(4, 4), 3.0);
    // The limits are logical: at ratio 3 the image is 12 device pixels wide, yet x = 4 is already
    // outside.
    EXPECT_FALSE(canvas.Pixel(4, 0).isValid());
    EXPECT_FALSE(canvas.Pixel(0, -1).isValid());
    EXPECT_TRUE(canvas.Pixel(3, 3).isValid());
}

TEST(Canvas, GaugeFontHasTheCharacterHeightOfItsPoints)
{
    // The sizes tell truncation from rounding: 20 x 96 / 72 = 26.67 must give 26, and 59 points
    // give 78.67 and so 78.
    struct Case {
        int points;
        int weight;
        int pixels;
        QFont::Weight qtWeight;
    };
    // points x 96 / 72, truncated
    for (const Case& c :
         {Case{9, 400, 12, QFont::Normal}, Case{19, 400, 25, QFont::Normal}, Case{20, 600, 26, QFont::DemiBold},
          Case{59, 600, 78, QFont::DemiBold}, Case{1, 400, 1, QFont::Normal}}) {
        SCOPED_TRACE(c.points);
        const QFont font = CCanvas::GaugeFont(c.points, c.weight);
        EXPECT_EQ(font.family(), QStringLiteral("Arial"));
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.weight(), c.qtWeight);
        EXPECT_FALSE(font.italic());
    }
    // A zero size still makes a usable font.
    EXPECT_GT(CCanvas::GaugeFont(0, 400).pixelSize(), 0);
}

} // namespace
