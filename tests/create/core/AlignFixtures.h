#pragma once
// Pictures with known geometry for the alignment tests, and a host that records what the
// engine shows and answers its questions.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "create/core/AlignHost.h"
#include "image/SourceExposure.h"

// A smooth but detailed scene, defined everywhere, so shifted and rotated views of it can be
// sampled exactly.
inline float SceneValue(double x, double y, int channel)
{
    const double c = channel * 0.7;
    double v = 128.0;
    v += 40.0 * std::sin(x * 0.071 + c) * std::cos(y * 0.053 - c);
    v += 30.0 * std::sin((x + 2 * y) * 0.031 + 1.0 + c);
    v += 25.0 * std::cos((3 * x - y) * 0.019 - 0.4);
    v += 20.0 * std::sin(x * 0.23 + 0.5 * c) * std::sin(y * 0.19 + 1.3);
    return float(v);
}

struct SceneTransform {
    double shiftX = 0;  // the picture's pixel (x - shiftX, y - shiftY) shows the scene's (x, y)
    double shiftY = 0;
    double angle = 0;   // degrees, about the picture's centre
    double gain = 1.0;  // exposure relative to the reference
};

// The scene as a picture of width x height, seen through the transform the engine undoes.
inline std::unique_ptr<SourceExposure> ScenePicture(int width, int height, const SceneTransform& t = {},
                                                    bool sixteenBit = false, float ev = 0.0f)
{
    auto s = std::make_unique<SourceExposure>();
    s->width = width;
    s->height = height;
    s->ev = ev;
    s->factor = std::pow(2.0f, ev);
    s->is16Bit = sixteenBit;
    const std::size_t values = std::size_t(width) * height * 3;
    sixteenBit ? s->pixels16.resize(values) : s->pixels8.resize(values);
    const double a = t.angle * 3.1415926535 / 180.0, c = std::cos(a), sn = std::sin(a);
    const double cx = width / 2, cy = height / 2;
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
            // Undo the rotation the engine applies, then the shift.
            const double X = cx + c * (u - cx) - sn * (v - cy);
            const double Y = cy + sn * (u - cx) + c * (v - cy);
            for (int ch = 0; ch < 3; ++ch) {
                const double value = std::clamp(SceneValue(X + t.shiftX, Y + t.shiftY, ch) * t.gain, 0.0, 255.0);
                const std::size_t i = (std::size_t(v) * width + u) * 3 + ch;
                if (sixteenBit)
                    s->pixels16[i] = std::uint16_t(std::lround(value * 257.0));
                else
                    s->pixels8[i] = std::uint8_t(std::lround(value));
            }
        }
    return s;
}

class FakeAlignHost : public IAlignHost {
public:
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool CheckCancel() override { return cancelAfterChecks >= 0 && ++checks > cancelAfterChecks; }
    void PumpMessages() override {}
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void OpenProgressWindow(const std::string& title) override
    {
        titles.push_back(title);
        ++openWindows;
    }
    void CloseProgressWindow() override { --openWindows; }
    std::string AskSaveFileName(const SaveFileRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }

    std::vector<std::string> titles;
    std::vector<std::string> statuses;
    std::vector<SaveFileRequest> requests;
    std::string answer;
    int cancelAfterChecks = -1;  // -1 never cancels
    int checks = 0;
    int openWindows = 0;
    int waitDepth = 0;
};
