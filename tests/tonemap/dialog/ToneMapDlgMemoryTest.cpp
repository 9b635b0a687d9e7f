/*
 * Checks how the tone-mapping dialog's memory bar reads memory.ini, acts on clicks, and writes the
 * file back when the window is destroyed. The fixture points XDG_DATA_HOME at a fresh temporary
 * folder. It turns every message box into an entry in m_messages answered with IDOK, and builds a
 * flat 96×64 source. Each test writes the ini before Open(), because its checks expect the slots
 * to be loaded once Create returns. It then drives the bar with Click(), calls DestroyWindow() and
 * reads the file back. TearDown destroys any remaining window, removes the ini and restores the
 * old handler.
 */
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/AppFolders.h"
#include "res/Resource.h"

#include "QtTestApp.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
class ToneMapDlgMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test its own data folder: tests run in parallel processes.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_dataHome.Path()));
        // Taken after XDG_DATA_HOME is set, so the path lies inside this test's temporary folder.
        m_iniPath = QDir(WritableDataFolder()).filePath(QStringLiteral("memory.ini"));
        // Nothing waits for a user: each text is kept for the checks and answered with IDOK, and
        // the old handler is kept for TearDown.
        m_previousHandler = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_messages.push_back(text);
            return IDOK;
        });
        // 96 × 64 × 3 = 18,432 samples, all 20000: a flat grey 48-bit source.
        std::vector<std::uint16_t> rgb(96 * 64 * 3, 20000);
        m_source.FromRgb48(rgb.data(), 96, 64);
    }
    void TearDown() override
    {
        // Tests call DestroyWindow themselves to make the bar write its file, so it is called here
        // only when the window still exists.
        if (m_dialog && m_dialog->IsWindowCreated())
            m_dialog->DestroyWindow();
        m_dialog.reset();
        RemoveIni();
        SetMessageBoxHandler(m_previousHandler);
    }
    // Undoes whichever state a test left at the path: a file made unreadable, a folder in its
    // place, or a plain file. Each call that does not apply simply fails.
    void RemoveIni()
    {
        ::chmod(m_iniPath.toLocal8Bit().constData(), 0644);
        ::rmdir(m_iniPath.toLocal8Bit().constData());
        QFile::remove(m_iniPath);
    }
    void WriteIni(const QByteArray& bytes)
    {
        QFile file(m_iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadIni()
    {
        QFile file(m_iniPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Open()
    {
        m_dialog = std::make_unique<CToneMapDlg>();
        m_dialog->m_pSourceHdr = &m_source;
        ASSERT_TRUE(m_dialog->Create(IDD_TONEMAP, nullptr));
        // Timer 0 starts the first render; stopping it keeps renders away from the test's clicks.
        m_dialog->KillTimer(0);
    }
    // A click on slot `slot`; the bar's notification is posted, so events are run after it.
    void Click(int slot, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
    {
        CMemoryBar& bar = m_dialog->m_memoryBar;
        // Slots are treated as squares as wide as the bar is high: with a height of 20, slot 3 is
        // hit at x = 70, y = 10.
        QTest::mouseClick(&bar, button, modifiers, QPoint(slot * bar.height() + bar.height() / 2, bar.height() / 2));
        QCoreApplication::processEvents();
    }

    // Declared first so the test application exists before the members after it are built.
    bool m_appReady = (TestApplication(), true);
    TempDir m_dataHome;
    QString m_iniPath;
    CHdrImage m_source;
    std::unique_ptr<CToneMapDlg> m_dialog;
    std::vector<std::string> m_messages;
    MessageBoxHandler m_previousHandler;
};
}  // namespace

TEST_F(ToneMapDlgMemoryTest, RecallStoreAndDeleteReachTheFileWrittenAtTheEnd)
{
    // Mixes what the reader must cope with: a key before any section, a comment, spaces around
    // Mode, exponent forms of the numbers, and a section that is not a slot.
    WriteIni("top=1\r\n; a comment\r\n[Memory 0]\r\nCreated=1\r\n  Mode = 2 \r\nMiddle=-2.5e+000\r\n"
             "Radius=3.000000e+00\r\n[Other]\r\nkept=yes\r\n");
    Open();
    EXPECT_GE(m_dialog->m_memoryBar.SlotCount(), 10);

    // A shift-click does not recall, so the method stays Eye Catching.
    Click(0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_dialog->m_nMethod, METHOD_EYE_CATCHING);
    // A plain click recalls slot 0: "  Mode = 2 " is read as Smooth Compressor and "-2.5e+000" as
    // -2.5.
    Click(0, Qt::LeftButton);
    ASSERT_EQ(m_dialog->m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(*m_dialog->m_blocks.Field(METHOD_SMOOTH_COMPRESSOR, "Middle"), -2.5);
    EXPECT_EQ(*m_dialog->m_blocks.Field(METHOD_SMOOTH_COMPRESSOR, "Radius"), 3.0);

    // A right-click stores the current settings in slot 3; the Ctrl+right-click then deletes slot
    // 0.
    Click(3, Qt::RightButton);
    Click(0, Qt::RightButton, Qt::ControlModifier);
    m_dialog->DestroyWindow();
    const QByteArray written = ReadIni();
    EXPECT_FALSE(written.contains("[Memory 0]"));
    // Unread lines keep their order and CRLF endings, the deleted section is gone, and the new
    // slot follows [Other] with its keys written without spaces.
    EXPECT_TRUE(written.startsWith("top=1\r\n; a comment\r\n[Other]\r\nkept=yes\r\n[Memory 3]\r\nCreated=1\r\nMode=2\r\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("Middle=-2.500000e+00\r\n"));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ToneMapDlgMemoryTest, ADamagedSlotChangesNothingAndSaysSo)
{
    // LF endings and a slot the dialog refuses to recall.
    WriteIni("[Memory 2]\nMode=9\nMiddle=1\n");
    Open();
    Click(2, Qt::LeftButton);
    EXPECT_EQ(m_dialog->m_nMethod, METHOD_EYE_CATCHING);
    EXPECT_EQ(m_messages.size(), 1u);
}

// Lines the store does not read (a comment, a 65,536-byte line) survive the dialog's close.
TEST_F(ToneMapDlgMemoryTest, ClosingKeepsLinesTheStoreDoesNotRead)
{
    const QByteArray text = "; my slots\n[Memory 1]\nCreated=1\nMode=2\n" + QByteArray(65536, 'x') + "\n";
    WriteIni(text);
    Open();
    m_dialog->DestroyWindow();
    EXPECT_EQ(ReadIni(), text);
    EXPECT_TRUE(m_messages.empty());
}

// Too large, unreadable or not a file at all: the slots start empty, the user hears of it once,
// and the file is never written over, whatever was stored meanwhile.
TEST_F(ToneMapDlgMemoryTest, ARefusedStoreIsLeftByteForByte)
{
    // The header plus kMaxFile bytes puts the file over CIniStore::kMaxFile.
    const QByteArray large = "[Memory 0]\nCreated=1\n" + QByteArray(int(CIniStore::kMaxFile), ';');
    const QByteArray small = "[Memory 0]\r\nCreated=1\r\nMode=2\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        mode_t mode;  // 0: a folder in place of the file
    } cases[] = {{"too large", large, 0644}, {"unreadable", small, 0000}, {"a folder", {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = m_iniPath.toLocal8Bit();
        // A file is written and given its mode; mode 0 puts a folder at the path instead.
        if (c.mode) {
            WriteIni(c.bytes);
            ::chmod(path.constData(), c.mode);
        } else {
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        }
        m_messages.clear();
        Open();
        // Root reads a 0000 file anyway, so the empty-slots check is skipped in that case.
        if (geteuid() != 0 || c.mode != 0000)
            EXPECT_LT(m_dialog->m_memoryBar.Store().FindSection("Memory 0"), 0) << "slots start empty";
        // Stores into slot 4 while the file is refused; the close must still leave the file alone.
        Click(4, Qt::RightButton);
        m_dialog->DestroyWindow();
        EXPECT_EQ(m_messages.size(), 1u);
        if (c.mode) {
            ::chmod(path.constData(), 0644);
            EXPECT_EQ(ReadIni(), c.bytes);
        } else {
            struct stat st {};
            EXPECT_TRUE(::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode));
        }
        // TearDown runs once for all three cases, so each case clears the dialog and the path
        // itself.
        m_dialog.reset();
        RemoveIni();
    }
}
