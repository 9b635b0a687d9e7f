#pragma once
// RGB to hue, lightness and saturation on the classic integer scales: channels 0..255 in,
// hue in degrees 0..360 (240 when undefined), lightness and saturation on 0..360.

struct HlsColor {
    float hue;
    float lightness;
    float saturation;
};

HlsColor RgbToHls(float r, float g, float b);
