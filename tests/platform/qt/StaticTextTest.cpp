// Statics wrap only between words and shorten a path they cannot show whole so that the file
// name stays.

#include "platform/qt/StaticText.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {
const QString kPath = QStringLiteral("/home/photographer/Pictures/2026/holiday/brackets/desk_ev-2.jpg");

std::vector<std::string> Lines(const QString& text, int width, int lineCount)
{
    std::vector<std::string> lines;
    for (const QString& line : CStaticText::DisplayLines(text, QFontMetrics(QApplication::font()), width, lineCount))
        lines.push_back(line.toStdString());
    return lines;
}

int Width(const QString& text) { return QFontMetrics(QApplication::font()).horizontalAdvance(text); }
}  // namespace

TEST(StaticTextTest, AOneLineStaticShowsTheWholeTextOrKeepsTheFileName)
{
    TestApplication();
    const QString loading = QStringLiteral("Loading ") + kPath;
    const QString ellipsis(QChar(0x2026));
    // Whole when it fits.
    EXPECT_EQ(Lines(loading, Width(loading), 1), std::vector<std::string>{loading.toStdString()});
    // Narrower: the start and the file name, the folder cut short between them.
    const int narrow = Width(QStringLiteral("Loading /home/pho/desk_ev-2.jpg")) + 4;
    const auto shortened = Lines(loading, narrow, 1);
    ASSERT_EQ(shortened.size(), 1u);
    const QString line = QString::fromStdString(shortened[0]);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Loading /"))) << shortened[0];
    EXPECT_TRUE(line.endsWith(ellipsis + QStringLiteral("/desk_ev-2.jpg"))) << shortened[0];
    EXPECT_LE(Width(line), narrow);
    // Narrower than the name: the end of the name.
    const auto tiny = Lines(loading, Width(QStringLiteral("ev-2.jpg")) + 2, 1);
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(tiny[0]).endsWith(QStringLiteral("-2.jpg"))) << tiny[0];
    // Text without a path shows the words that fit, as a wrapping static's first line.
    const QString words = QStringLiteral("Please wait while the pictures are merged");
    EXPECT_EQ(Lines(words, Width(QStringLiteral("Please wait while th")), 1), std::vector<std::string>{"Please wait while"});
}

TEST(StaticTextTest, ATallerStaticWrapsBetweenWordsNeverInsideAPath)
{
    TestApplication();
    const QString text = QStringLiteral("Cannot read file ") + kPath + QStringLiteral(" because it is damaged");
    const int width = Width(kPath) + 10;
    EXPECT_EQ(Lines(text, width, 4),
              (std::vector<std::string>{"Cannot read file", kPath.toStdString(), "because it is damaged"}));
    // A path wider than a line takes a line of its own, shortened, with its file name.
    const auto narrow = Lines(text, width / 2, 6);
    ASSERT_GE(narrow.size(), 3u);
    EXPECT_EQ(narrow[0], "Cannot read file");
    EXPECT_TRUE(QString::fromStdString(narrow[1]).endsWith(QStringLiteral("/desk_ev-2.jpg"))) << narrow[1];
    for (const std::string& line : narrow)
        EXPECT_LE(Width(QString::fromStdString(line)), width / 2) << line;
    // Lines past the static's height are not shown; line breaks in the text stay.
    EXPECT_EQ(Lines(QStringLiteral("one\ntwo\nthree"), width, 2), (std::vector<std::string>{"one", "two"}));
}
