/*
 * Paints a title band and the line under it, then hands the same painter to OnDrawExtra for
 * subclasses to draw on.
 */
#include "platform/headerdialog.h"

#include <QPainter>

CHeaderDialog::CHeaderDialog(const QString& title, QWidget* parent) : QDialog(parent), m_strTitle(title)
{
    m_titleFont.setFamily(QStringLiteral("Tahoma"));
    m_titleFont.setStyleHint(QFont::SansSerif);
    m_titleFont.setPixelSize(11);
    m_titleFont.setWeight(QFont::Bold);
}

void CHeaderDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_strTitle.isEmpty()) {
        // The title's font and pen are undone at restore, so OnDrawExtra gets the same painter
        // state with or without a title.
        painter.save();
        painter.setFont(m_titleFont);
        painter.setPen(QColor(0x00, 0x00, 0x9C));
        painter.drawText(QRect(8, 0, width() - 8, kBandHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strTitle);
        painter.restore();
    }
    painter.fillRect(QRect(0, kBandHeight, width(), 1), Qt::black);
    OnDrawExtra(painter);
}

void CHeaderDialog::OnDrawExtra(QPainter&) {}
