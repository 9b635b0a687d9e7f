/*
 * Tests settings stored through CProfile, the data folders and application setup. Each profile
 * test points the QSettings user-scope native path at a fresh temporary folder, so values written
 * and read back by section and key never touch the real settings.
 */
#include "platform/qt/AppFolders.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"

#include "QtTestApp.h"
#include "TempDir.h"

#include <QDir>
#include <QFont>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // QSettings::setPath does not affect settings objects that already exist, so it runs
        // before the test body uses CProfile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_dir.Path()));
    }
    TempDir m_dir;
};
}  // namespace

TEST_F(ProfileTest, ValuesRoundTripUnderTheirSectionsAndMissingOnesGiveTheDefault)
{
    using namespace ProfileKeys;
    // Nothing is written yet, so each read yields its default and the binary read is empty.
    EXPECT_EQ(CProfile::GetProfileInt(kSettings, kSaveType, 7), 7);
    EXPECT_EQ(CProfile::GetProfileString(kBatch, kPath, QStringLiteral("~/KORVABatch/")), QStringLiteral("~/KORVABatch/"));
    EXPECT_TRUE(CProfile::GetProfileBinary(kFrame, kStatus).isEmpty());

    ASSERT_TRUE(CProfile::WriteProfileInt(kSettings, kSaveType, 1));
    ASSERT_TRUE(CProfile::WriteProfileString(kDocument, kOutPath, QStringLiteral("/photos/out")));
    // The explicit length 3 keeps the leading zero byte instead of ending the data there.
    ASSERT_TRUE(CProfile::WriteProfileBinary(kDockingPaneLayouts, kLayoutDefault, QByteArray("\x00\x01\xff", 3)));

    EXPECT_EQ(CProfile::GetProfileInt(kSettings, kSaveType, 0), 1);
    EXPECT_EQ(CProfile::GetProfileString(kDocument, kOutPath), QStringLiteral("/photos/out"));
    EXPECT_EQ(CProfile::GetProfileBinary(kDockingPaneLayouts, kLayoutDefault), QByteArray("\x00\x01\xff", 3));

    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Halvora", "Halvora HDR");
    // Section and key land as Settings/savetype in a file inside the temporary folder.
    EXPECT_EQ(raw.value("Settings/savetype").toInt(), 1);
    EXPECT_TRUE(QFileInfo(raw.fileName()).absoluteFilePath().startsWith(QString::fromStdString(m_dir.Path())));
}

TEST_F(ProfileTest, ANonNumberReadsAsTheDefault)
{
    CProfile::WriteProfileString(ProfileKeys::kEff, ProfileKeys::kSharpAmount, QStringLiteral("lots"));
    // Text that is not a number reads as the given default 20.
    EXPECT_EQ(CProfile::GetProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpAmount, 20), 20);
}

TEST(AppFoldersTest, DataFoldersExist)
{
    TestApplication();
    // Test mode keeps QStandardPaths away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    EXPECT_TRUE(QDir(ProgramDataFolder()).exists());
    const QString writable = WritableDataFolder();
    ASSERT_FALSE(writable.isEmpty());
    EXPECT_TRUE(QDir(writable).exists());
}

TEST(ApplicationSetupTest, NumbersUseThePointAndTheDialogFontIsSet)
{
    TestApplication();
    // TestApplication() must leave numbers using the point, so strtod reads 1.5 whatever the
    // user's locale.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_DOUBLE_EQ(std::strtod("1.5", nullptr), 1.5);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
    EXPECT_EQ(QApplication::organizationName(), QStringLiteral("Halvora"));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Halvora HDR"));
}
