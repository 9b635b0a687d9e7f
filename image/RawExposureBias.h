#pragma once
// The exposure bias recorded in a camera RAW file, read with bounded parsing in the order the
// tags occur: EXIF ExposureBiasValue (37380, in an EXIF directory or a TIFF directory) and
// the CIFF exposure value (0x5814) replace any earlier value; the Canon shot-information maker
// note (tag 4) fills in word 17 / 32 only while the bias is still 0.

#include <cstdio>
#include <string>

// EV; 0 when the file carries none (found tells a recorded 0 from none). make decides whether
// the Canon maker note is read.
float ReadRawExposureBias(std::FILE* file, const std::string& make, bool* found = nullptr);
