#pragma once
// A template's text static. As the system's statics do, it wraps only between words, never
// inside a path as Qt's word wrap does after each "/", and cuts what does not fit at its
// edges. A path it cannot show whole is shortened instead, keeping the file name: in a static
// one line tall the line that holds it, in a taller one the path on a line of its own. text()
// stays the whole text.

#include <QLabel>
#include <QString>
#include <QStringList>

class QFontMetrics;

class CStaticText : public QLabel {
    Q_OBJECT

public:
    explicit CStaticText(QWidget* parent = nullptr);

    // What the static shows now, line by line, at its size and in its font.
    QStringList ShownLines() const;

    // The lines shown for text in a box width pixels wide with room for lineCount lines.
    static QStringList DisplayLines(const QString& text, const QFontMetrics& metrics, int width, int lineCount);
    // True when text shows whole in such a box: no more lines than lineCount, no path shortened
    // and no word cut at the edge.
    static bool ShowsWhole(const QString& text, const QFontMetrics& metrics, int width, int lineCount);
    // text within width: whole when it fits; else, when it holds a path, the start cut short
    // before "/file name" so that the name stays, or only the end of it when even the name
    // does not fit; text without a path stays whole.
    static QString ElideKeepingFileName(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int LineHeight() const;
};
