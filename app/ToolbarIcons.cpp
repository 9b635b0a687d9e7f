/*
 * Builds 24×24 toolbar icons by painting each command's picture with flat shapes in a few classic
 * colours, then recolouring those colours through kColorMap. Commands without their own picture in
 * kPictures get a grey square, and HasToolbarPicture tells callers which commands have one.
 * ToolbarIcon paints on a transparent ground with a black one-pixel pen and hard edges, so each
 * pixel is either untouched or one exact colour the map can find. RecolorToolbarImage can also be
 * used on its own, for any image with a colour key.
 */
#include "app/ToolbarIcons.h"

#include "res/Resource.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSize = 24;
// The colour key of the toolbar pictures; they are drawn on a transparent ground, so nothing
// is ever in it, but the rule stays that it is never recoloured.
constexpr QRgb kTransparentColor = qRgb(255, 0, 255);

// The classic colours the pictures are drawn in.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kMaroon = qRgb(128, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kGray = qRgb(128, 128, 128);
constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kSilver = qRgb(192, 192, 192);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kLime = qRgb(0, 255, 0);

// Each classic colour on the left becomes the one on the right. Black and white are not listed, so
// outlines, the disk label and the question mark keep their colours.
constexpr ToolbarColorMapping kColorMap[] = {
    {kGreen, qRgb(0, 151, 94)},   {kRed, qRgb(172, 83, 164)},     {kMaroon, qRgb(123, 1, 126)},
    {kBlue, qRgb(58, 123, 252)},  {kNavy, qRgb(1, 81, 205)},      {kGray, qRgb(100, 100, 100)},
    {kOlive, qRgb(8, 167, 228)},  {kSilver, qRgb(205, 198, 187)}, {kYellow, qRgb(33, 218, 255)},
    {kLime, qRgb(56, 218, 255)},
};

// Only the brush changes. The pen stays the black outline set by ToolbarIcon unless a picture sets
// its own, and that pen then stays for the rest of that picture.
void Fill(QPainter& p, QRgb color) { p.setBrush(QColor::fromRgb(color)); }

void DrawFolder(QPainter& p)
{
    Fill(p, kOlive);
    p.drawRect(3, 5, 8, 3);
    p.drawRect(3, 7, 18, 13);
    Fill(p, kYellow);
    p.drawRect(5, 10, 16, 10);
}

void DrawDisk(QPainter& p)
{
    Fill(p, kNavy);
    p.drawRect(3, 3, 18, 18);
    Fill(p, kSilver);
    p.drawRect(7, 3, 10, 7);
    Fill(p, kWhite);
    p.drawRect(6, 14, 12, 7);
}

void DrawSun(QPainter& p)
{
    Fill(p, kNavy);
    p.drawRect(2, 4, 20, 16);
    Fill(p, kGreen);
    p.drawRect(2, 15, 20, 5);
    Fill(p, kYellow);
    p.drawEllipse(QPoint(15, 10), 4, 4);
}

void DrawStar(QPainter& p)
{
    Fill(p, kYellow);
    QPainterPath star;
    star.moveTo(12, 2);
    star.lineTo(15, 9);
    star.lineTo(22, 9);
    star.lineTo(16, 14);
    star.lineTo(18, 21);
    star.lineTo(12, 17);
    star.lineTo(6, 21);
    star.lineTo(8, 14);
    star.lineTo(2, 9);
    star.lineTo(9, 9);
    star.closeSubpath();
    p.drawPath(star);
}

void DrawClipboard(QPainter& p)
{
    Fill(p, kMaroon);
    p.drawRect(4, 4, 16, 18);
    Fill(p, kWhite);
    p.drawRect(7, 8, 10, 11);
    Fill(p, kGray);
    p.drawRect(9, 2, 6, 4);
}

void DrawQuestion(QPainter& p)
{
    Fill(p, kBlue);
    p.drawEllipse(2, 2, 20, 20);
    p.setPen(QColor::fromRgb(kWhite));
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(true);
    // Without this, the glyph's edges would blend with the blue into colours the recolouring
    // cannot match.
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawResize(QPainter& p)
{
    Fill(p, kSilver);
    p.drawRect(3, 9, 12, 12);
    p.setPen(QPen(QColor::fromRgb(kRed), 2));
    p.drawLine(10, 14, 20, 4);
    p.drawLine(14, 4, 20, 4);
    p.drawLine(20, 4, 20, 10);
}

void DrawSharpen(QPainter& p)
{
    Fill(p, kSilver);
    p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(21, 21), QPoint(3, 21)}));
    p.setPen(QPen(QColor::fromRgb(kBlue), 2));
    p.drawLine(12, 7, 12, 17);
}

void DrawBatch(QPainter& p)
{
    const QRgb layers[] = {kGreen, kLime, kBlue};
    // Drawing runs from the last layer to the first, so blue at offset 9 is covered by lime, and
    // green at offset 3 ends up on top.
    for (int i = 2; i >= 0; --i) {
        Fill(p, layers[i]);
        p.drawRect(3 + 3 * i, 3 + 3 * i, 12, 12);
    }
}

void DrawPlain(QPainter& p)
{
    Fill(p, kGray);
    p.drawRect(4, 4, 16, 16);
}

using DrawFunction = void (*)(QPainter&);

// The commands with a picture of their own; every other command gets DrawPlain.
const struct {
    int commandId;
    DrawFunction draw;
} kPictures[] = {
    {ID_FILE_OPEN, DrawFolder},   {ID_FILE_SAVE, DrawDisk},         {ID_TONEMAP_HDR, DrawSun},
    {ID_CREATE_NEW_HDRI, DrawStar}, {ID_EDIT_PASTE, DrawClipboard}, {ID_APP_ABOUT, DrawQuestion},
    {ID_RESIZE_HDR, DrawResize},  {ID_SHARPEN_HDR, DrawSharpen},    {ID_VIEW_BATCH, DrawBatch},
};

// Linear search over kPictures; nullptr when the command has no picture of its own.
DrawFunction PictureOf(int commandId)
{
    for (const auto& picture : kPictures)
        if (picture.commandId == commandId)
            return picture.draw;
    return nullptr;
}

void DrawPicture(QPainter& p, int commandId)
{
    const DrawFunction draw = PictureOf(commandId);
    (draw ? draw : DrawPlain)(p);
}
}  // namespace

std::span<const ToolbarColorMapping> ToolbarColorMap() { return kColorMap; }

bool HasToolbarPicture(int commandId)
{
    return PictureOf(commandId) != nullptr;
}

void RecolorToolbarImage(QImage& image, QRgb transparentColor)
{
    // Converting to a 32-bit format makes each scan-line pixel one QRgb word that the loop can
    // read and write in place.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Alpha is masked off so the key matches on colour alone.
    const QRgb transparent = transparentColor & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const QRgb rgb = pixel & RGB_MASK;
            // Fully transparent pixels and key-coloured ones are left as they are.
            if (qAlpha(pixel) == 0 || rgb == transparent)
                continue;
            for (const ToolbarColorMapping& mapping : kColorMap) {
                if ((mapping.source & RGB_MASK) == rgb) {
                    // The colour is replaced and the alpha kept, e.g. opaque green 0xFF008000
                    // becomes 0xFF00975E. The break and the single pass mean a pixel that turns
                    // into another entry's source colour is never mapped again.
                    row[x] = (pixel & ~RGB_MASK) | (mapping.target & RGB_MASK);
                    break;
                }
            }
        }
    }
}

QIcon ToolbarIcon(int commandId)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // The transparent ground gives untouched pixels alpha 0, which the recolouring skips.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Hard edges, so every pixel is one of the classic colours the recolouring knows.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor::fromRgb(kBlack), 1));
    DrawPicture(p, commandId);
    p.end();
    RecolorToolbarImage(image, kTransparentColor);
    return QIcon(QPixmap::fromImage(image));
}
