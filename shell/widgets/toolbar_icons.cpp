/*
 * Paints the toolbar pictures and the logo with QPainter on transparent pixmaps, so no image file
 * is read. ToolbarIcon sets up the pixmap and painter and hands the painter to one draw function,
 * which works in 16 by 16 coordinates. ProgramLogo draws in a 64 by 64 space that is scaled to the
 * size asked for. Shapes painted later cover earlier ones, so the order of the calls is part of
 * each picture.
 */
#include "shell/widgets/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kvx {

namespace {

constexpr int Size = 16;

const QColor Ink(40, 40, 40);
const QColor Folder(230, 190, 70);
const QColor FolderDark(180, 140, 30);
const QColor Disk(50, 90, 170);
const QColor Paper(245, 245, 245);
const QColor Green(30, 140, 60);
const QColor Red(190, 40, 40);
const QColor Face(250, 250, 235);

// Coordinates end in .5 because a pen one unit wide then fills exactly one row or column of
// pixels; on whole numbers antialiasing would smear it over two.
void drawOpen(QPainter& p) {
    p.setPen(QPen(FolderDark, 1));
    p.setBrush(Folder);
    p.drawRect(QRectF(1.5, 4.5, 12, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    QPainterPath flap;
    flap.moveTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(13.5, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    // The flap goes on last, in a lighter tone, and hides part of the folder's body; both end at y
    // 13.5.
    p.setBrush(Folder.lighter(115));
    p.drawPath(flap);
}

void drawSave(QPainter& p) {
    p.setPen(QPen(Disk.darker(140), 1));
    p.setBrush(Disk);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Paper);
    p.drawRect(QRectF(3.5, 1.5, 9, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(Disk.darker(140));
    p.drawRect(QRectF(9.5, 2.5, 2, 3));
}

// A box (the controller) with an arrow out of it (down) or into it (up).
void drawTransfer(QPainter& p, bool down) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(1.5, down ? 1.5 : 10.5, 13, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 220, 90));
    p.drawRect(QRectF(3, down ? 3 : 12, 2, 1));
    // Drawn pointing down; the upload's arrow is the same turned over.
    QPainterPath arrow;
    arrow.moveTo(6.5, 6.5);
    arrow.lineTo(9.5, 6.5);
    arrow.lineTo(9.5, 10.5);
    arrow.lineTo(12.5, 10.5);
    arrow.lineTo(8, 15.5);
    arrow.lineTo(3.5, 10.5);
    arrow.lineTo(6.5, 10.5);
    // Maps y to 16 - y: the tip moves from 15.5 to 0.5 and the shaft's end from 6.5 to 9.5, just
    // clear of the box, which starts at 10.5 for an upload.
    if (!down) arrow = QTransform(1, 0, 0, -1, 0, 16).map(arrow);
    arrow.closeSubpath();
    p.setPen(QPen((down ? Green : Disk).darker(130), 1));
    p.setBrush(down ? Green : Disk);
    p.drawPath(arrow);
}

void drawReset(QPainter& p) {
    p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 120 to 420 degrees, which leaves a gap of 60 at the top; the arrow head sits at
    // the 120 degree end.
    p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
    QPainterPath head;
    head.moveTo(1.5, 2);
    head.lineTo(7.5, 3);
    head.lineTo(3, 7.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawPath(head);
}

void drawClock(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Face);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    p.setPen(QPen(Red, 1));
    p.drawPoint(QPointF(8, 8));
}

} // namespace

QIcon ToolbarIcon(ToolbarImage image) {
    QPixmap pm(Size, Size);
    // A new pixmap's contents are undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case ToolbarImage::Open:
        drawOpen(p);
        break;
    case ToolbarImage::Save:
        drawSave(p);
        break;
    case ToolbarImage::Download:
        drawTransfer(p, true);
        break;
    case ToolbarImage::Upload:
        drawTransfer(p, false);
        break;
    case ToolbarImage::Reset:
        drawReset(p);
        break;
    case ToolbarImage::Clock:
        drawClock(p);
        break;
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pm);
}

QPixmap ProgramLogo(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For a size of 96 the factor is 1.5, so the mast's feet at y 60 land at 90.
    p.scale(size / 64.0, size / 64.0);
    // A repeater mast with its signal rings.
    p.setPen(QPen(Disk.darker(130), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 22), QPointF(20, 60));
    p.drawLine(QPointF(32, 22), QPointF(44, 60));
    p.drawLine(QPointF(25, 44), QPointF(39, 44));
    p.drawLine(QPointF(28, 33), QPointF(36, 33));
    p.setBrush(Red);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(32, 18), 4, 4);
    p.setBrush(Qt::NoBrush);
    // Radii 10, 16 and 22 around the red lamp at (32, 18), each arc running from 30 to 150
    // degrees.
    for (int r = 10; r <= 22; r += 6) {
        p.setPen(QPen(Green, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(32 - r, 18 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    p.end();
    return pm;
}

} // namespace kvx
