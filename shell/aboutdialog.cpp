/*
 * Builds the About window from top to bottom: logo, web address button, version and credits. The
 * address is both the button's label and, as a stored copy, what a click opens. When the desktop
 * reports that it could not open it, the failure is turned into a message box text.
 */
#include "shell/aboutdialog.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/desktop.h"
#include "platform/messagebox.h"

#ifndef TERVION_VERSION
// Used only when the build defines no version of its own.
#define TERVION_VERSION "0.1.0"
#endif

namespace {
// The logo rendered at the screen's pixel density, so it stays sharp when the window is scaled.
QPixmap Logo(QWidget* widget, QSize size)
{
    qreal ratio = widget->devicePixelRatioF();
    // The pixmap is sized in device pixels: at ratio 2, a 200 by 60 logo gets 400 by 120. Setting
    // the ratio on it lets the painter below keep working in 200 by 60 units.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is uninitialised, so it is cleared before the logo is drawn over it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QString(":/icons/logo.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}
} // namespace

CAboutDialog::CAboutDialog(QWidget* parent, const QString& webAddress)
    : QDialog(parent), m_strWebAddress(webAddress)
{
    setObjectName("aboutDialog");
    setWindowTitle("About Tervion");
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(this);
    logo->setObjectName("logo");
    logo->setPixmap(Logo(this, QSize(200, 60)));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto* link = new QPushButton(webAddress, this);
    link->setObjectName("webAddress");
    connect(link, &QPushButton::clicked, this, &CAboutDialog::OpenWebAddress);
    layout->addWidget(link);
    // The stretch takes the spare height, keeping the version and credits at the bottom when the
    // window grows.
    layout->addStretch();
    auto* version = new QLabel(QString("Tervion Version %1").arg(TERVION_VERSION), this);
    version->setObjectName("version");
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    // Third-party material that ships with the program (the test logs do not).
    auto* credits = new QLabel("World map: Earth imagery: NASA Visible Earth", this);
    credits->setObjectName("credits");
    credits->setAlignment(Qt::AlignCenter);
    credits->setWordWrap(true);
    layout->addWidget(credits);
}

// Maps an error number to the text shown to the user; a number without a case gets the general
// message. For example, 31 gives "No File Association."
QString CAboutDialog::BrowserFailureText(int code)
{
    switch (code) {
    case 2: return "File not found.";
    case 3: return "Path not found.";
    case 5: return "Access denied.";
    case 8: return "Out of Memory.";
    case 26: return "Cannot share an open file.";
    case 27: return "File association information not complete.";
    case 31: return "No File Association.";
    case 32: return "DLL not found.";
    default: return "An unknown ERROR occured.";
    }
}

void CAboutDialog::OpenWebAddress()
{
    // The desktop tells only yes or no; no browser for the address is "no association".
    if (!platform::OpenUrl(QUrl(m_strWebAddress)))
        platform::MessageBox(this, BrowserFailureText(31), QString());
}
