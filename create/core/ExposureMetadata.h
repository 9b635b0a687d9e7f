#pragma once
// Exposure values of the creation list: typed text, the value a file records, the list line.

#include <optional>
#include <string>

// EVs are finite and within this many stops of 0; anything else counts as not set.
inline constexpr double kMaxAbsEv = 20.0;
bool IsUsableEv(double ev);

// Blanks and tabs around a standard decimal number; a result of 0 only from text starting
// with '0'. value receives the conversion even when the text is refused.
bool ParseDouble(const std::string& text, double& value);

// The lower-case text after the last '.' of the file name ("" without one).
std::string LowerExtension(const std::string& path);
// The text after the last '/' (the whole path without one).
std::string FileNameOf(const std::string& path);

// An EXIF rational as the kit prints it ("-4/3", "0/1") or a plain number; none when the text
// is neither or its value is not a usable EV.
std::optional<double> ExposureBiasFromText(const std::string& text);

// The exposure bias a file records: EXIF tag 37380 for ".jpg"/".jpeg", the RAW reader's value
// for anything else. None when the file records none (a recorded 0 is a value) or an unusable one.
std::optional<double> ReadExposureFromMetadata(const std::string& path);

// "name ... +0.00 EV": the file name, and the EV with its sign ("+" for 0 as well).
std::string ExposureListLine(const std::string& path, double ev);
