#pragma once
// Shared set-up of the application tests: a private settings folder, recorded message boxes
// and small HDR pictures written by the program's own writer.

#include "QtTestApp.h"
#include "TempDir.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A width x height gradient whose pixel (x, y) has mantissas (x, y, seed) and exponent 130.
inline void FillTestImage(CHdrImage& image, int width, int height, int seed)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            p[0] = std::uint8_t(128 + x % 128);
            p[1] = std::uint8_t(128 + y % 128);
            p[2] = std::uint8_t(128 + seed % 128);
            p[3] = 130;
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

inline void WriteTestHdr(const std::string& path, int width, int height, int seed)
{
    CHdrImage image;
    FillTestImage(image, width, height, seed);
    ASSERT_EQ(image.WriteRadiance(path), 0);
}

inline std::vector<std::uint8_t> PixelsOf(const CHdrImage& image)
{
    const std::uint8_t* data = image.GetData();
    return data ? std::vector<std::uint8_t>(data, data + image.GetPixelCount() * 4) : std::vector<std::uint8_t>();
}

class AppTestBase : public ::testing::Test {
protected:
    // Before any widget member of a derived fixture is constructed.
    AppTestBase() { TestApplication(); }

    void SetUp() override
    {
        TestApplication();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settings.Path()));
        QSettings().clear();
        RecordMessages();
    }
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    // Every message box from now on is recorded and answered with m_answer.
    void RecordMessages()
    {
        SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_messages.push_back(text);
            return m_answer;
        });
    }

    TempDir m_dir;
    TempDir m_settings;
    std::vector<std::string> m_messages;
    int m_answer = IDOK;
};
