/*
 * Turns typed or recorded exposure text into EVs and formats the list line. ExposureBiasFromText
 * builds on ParseDouble and IsUsableEv. ReadExposureFromMetadata reads EXIF text for JPEG files
 * and the RAW reader's value for anything else, and applies the same range check to both.
 */
#include "create/core/ExposureMetadata.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "image/BitmapImage.h"
#include "image/RawDecode.h"

// NaN and the infinities fail isfinite; 20.0 passes, while 20.01 fails.
bool IsUsableEv(double ev) { return std::isfinite(ev) && std::fabs(ev) <= kMaxAbsEv; }

bool ParseDouble(const std::string& text, double& value)
{
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    value = std::strtod(start, &end);
    if (end == start)
        return false;
    for (const char* rest = end; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t')
            return false;
    // A zero result is refused unless the text starts with '0', so "-0", ".0" and an underflow
    // such as "1e-400" all fail.
    return value != 0.0 || *start == '0';
}

std::string LowerExtension(const std::string& path)
{
    // Only the file name is searched, so a dot in a directory never makes an extension.
    const std::string name = FileNameOf(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return "";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<double> ExposureBiasFromText(const std::string& text)
{
    double value = 0.0;
    const auto slash = text.find('/');
    if (slash == std::string::npos) {
        if (!ParseDouble(text, value))
            return std::nullopt;
    } else {
        // Each half of a rational is parsed on its own, and a zero denominator is refused; "-4/3"
        // gives about -1.33.
        double numerator = 0.0, denominator = 0.0;
        if (!ParseDouble(text.substr(0, slash), numerator) || !ParseDouble(text.substr(slash + 1), denominator) ||
            denominator == 0.0)
            return std::nullopt;
        value = numerator / denominator;
    }
    if (!IsUsableEv(value))
        return std::nullopt;
    return value;
}

std::optional<double> ReadExposureFromMetadata(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    if (ext == "jpg" || ext == "jpeg") {
        CBitmapImage exif;
        if (!exif.LoadExif(path) || exif.GetExposureBiasText().empty())
            return std::nullopt;
        return ExposureBiasFromText(exif.GetExposureBiasText());
    }
    char make[64] = {}, model[64] = {};
    bool found = false;
    const double bias = RawReadInfo(path, make, model, &found);
    // found tells whether the file records a bias at all; a recorded 0 with found set comes back
    // as 0.
    if (!found || !IsUsableEv(bias))
        return std::nullopt;
    return bias;
}

std::string ExposureListLine(const std::string& path, double ev)
{
    char text[64];
    // Values of 0 and above get "+": -1.5 prints "-1.50 EV" and 2 prints "+2.00 EV".
    std::snprintf(text, sizeof text, "%s%.2f EV", ev < 0.0 ? "" : "+", ev);
    return FileNameOf(path) + " ... " + text;
}
