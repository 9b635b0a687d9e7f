/*
 * Lays out and paints a QLabel's plain text line by line. DisplayLines splits the text at
 * newlines, wraps each paragraph between words through WrapParagraph, and shortens paths through
 * ElideKeepingFileName. paintEvent draws what ShownLines gives, one row of the font's line spacing
 * per line, placed by the label's alignment. ShowsWhole reruns DisplayLines with no line limit and
 * checks the result for extra lines, overwide lines or added ellipses.
 */
#include "platform/qt/StaticText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {
// One paragraph wrapped between words. A path wider than a line gets a line of its own,
// shortened; another word that wide runs past the edge and is cut there.
void WrapParagraph(const QString& paragraph, const QFontMetrics& metrics, int width, QStringList& lines)
{
    QString line;
    bool started = false;
    for (const QString& word : paragraph.split(u' ')) {
        // A word wider than the line that holds a '/' ends the line being built and gets an elided
        // line of its own; a wide word without '/' takes the normal path below.
        if (metrics.horizontalAdvance(word) > width && word.contains(u'/')) {
            if (started)
                lines << line;
            lines << CStaticText::ElideKeepingFileName(word, metrics, width);
            line.clear();
            started = false;
            continue;
        }
        const QString longer = started ? line + u' ' + word : word;
        // The first word of a line is always taken, even when wider than width, so no line is
        // empty; painting then cuts it at the edge.
        if (!started || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            started = true;
        } else {
            lines << line;
            line = word;
        }
    }
    if (started)
        lines << line;
}
}  // namespace

CStaticText::CStaticText(QWidget* parent) : QLabel(parent)
{
    // The raw string is measured and split as it stands, so it must never be read as markup.
    setTextFormat(Qt::PlainText);
}

QString CStaticText::ElideKeepingFileName(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype slash = text.lastIndexOf(u'/');
    if (slash < 0)
        return text;
    const QString name = text.mid(slash);
    // room goes negative when the name alone is wider than width; the check below then falls to
    // the left elision. Example: width 100 and name 30 give room 70, into which the start is
    // elided on the right.
    const int room = width - metrics.horizontalAdvance(name);
    const QString start = metrics.elidedText(text.left(slash), Qt::ElideRight, room);
    // The joined result is measured again, and an empty start also counts as failure, so only a
    // start of real text before the name is kept.
    if (room > 0 && !start.isEmpty() && metrics.horizontalAdvance(start + name) <= width)
        return start + name;
    return metrics.elidedText(text, Qt::ElideLeft, width);
}

QStringList CStaticText::DisplayLines(const QString& text, const QFontMetrics& metrics, int width, int lineCount)
{
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        // In a box at most one line tall, a paragraph holding a path is elided as one line instead
        // of wrapped, so that its file name stays visible.
        if (lineCount <= 1 && paragraph.contains(u'/'))
            lines << ElideKeepingFileName(paragraph, metrics, width);
        else
            WrapParagraph(paragraph, metrics, width, lines);
        if (lines.size() >= lineCount)
            break;
    }
    // At least one line is kept, so a box shorter than one line still shows the first line.
    if (lines.size() > std::max(lineCount, 1))
        lines.resize(std::max(lineCount, 1));
    return lines;
}

bool CStaticText::ShowsWhole(const QString& text, const QFontMetrics& metrics, int width, int lineCount)
{
    // With no line limit every line is produced, so the count below shows any overflow.
    const QStringList lines = DisplayLines(text, metrics, width, std::numeric_limits<int>::max());
    if (lines.size() > lineCount)
        return false;
    // U+2026 is the ellipsis elidedText inserts; one that appears in a line but not in the text
    // means a path was shortened.
    const QChar ellipsis(0x2026);
    return std::none_of(lines.begin(), lines.end(), [&](const QString& line) {
        return metrics.horizontalAdvance(line) > width || (line.contains(ellipsis) && !text.contains(ellipsis));
    });
}

// At least 1, so the division in ShownLines never divides by zero.
int CStaticText::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

QStringList CStaticText::ShownLines() const
{
    const QRect box = contentsRect();
    // lineCount is the number of whole rows that fit: a box 50 pixels high with spacing 16 gives
    // 3.
    return DisplayLines(text(), fontMetrics(), box.width(), box.height() / LineHeight());
}

void CStaticText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect box = contentsRect();
    const int lineHeight = LineHeight();
    const QStringList lines = ShownLines();
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    int top = box.top();
    // Centring shifts the block down by half the unused height; bottom alignment makes the last
    // row end on the box's last pixel.
    if (alignment() & Qt::AlignVCenter)
        top += (box.height() - int(lines.size()) * lineHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        top = box.bottom() + 1 - int(lines.size()) * lineHeight;
    for (const QString& line : lines) {
        const QRect row(box.left(), top, box.width(), lineHeight);
        // Each row is drawn as a single line centred in its own row height, using only the label's
        // horizontal alignment.
        style()->drawItemText(&painter, row, int(across | Qt::AlignVCenter | Qt::TextSingleLine), palette(), isEnabled(),
                              line, foregroundRole());
        top += lineHeight;
    }
}
