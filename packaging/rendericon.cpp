// tervion-rendericon: draws the program's SVG icon as the PNG files of the hicolor theme, so the
// raster sizes always match the one drawing that is kept in the sources.
//
//   tervion-rendericon ICON.svg OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/tervion.png
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

#include "base/numtext.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: tervion-rendericon ICON.svg OUTDIR SIZE...\n", stderr);
        return 2;
    }
    // No window is ever shown; the offscreen platform needs no display at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "tervion-rendericon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!tervion::ParseWholeInt(argv[i], size) || size < 1 || size > 4096) {
            std::fprintf(stderr, "tervion-rendericon: not a size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = dir + QStringLiteral("/tervion.png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "tervion-rendericon: cannot write %s\n", QFile::encodeName(file).constData());
            return 1;
        }
    }
    return 0;
}
