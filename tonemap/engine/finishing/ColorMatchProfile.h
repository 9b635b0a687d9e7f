#pragma once
// Colour-match profiles (".cmf" and "Last_File.tmp"): a reference thumbnail and the three
// cumulative histograms, in the archive layout of the original program. Profiles live in one
// folder; names that arrive from outside are resolved inside it and nowhere else.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/BitmapImage.h"

inline constexpr int kProfileMaxWidth = 120;
inline constexpr int kProfileMaxHeight = 76;
inline constexpr const char* kLastMatchFileName = "Last_File.tmp";

struct ColorMatchReference {
    CBitmapImage thumb;  // 24-bit, 1..120 x 1..76
    double cdf[3][256] = {};
};

// Checks and decodes a whole profile; reference changes only on success, reason says why not.
// The leading and trailing integers are not checked; the trailing one may be missing.
bool ParseColorMatchProfile(std::span<const std::uint8_t> bytes, ColorMatchReference& reference, std::string& reason);
// The file's bytes parsed the same way (a file too large for any profile is not read).
bool ReadColorMatchProfileFile(const std::string& path, ColorMatchReference& reference, std::string& reason);
// The profile bytes of a 24-bit thumbnail and its histograms.
std::vector<std::uint8_t> SerializeColorMatchProfile(const CBitmapImage& thumb, const double (&cdf)[3][256]);
// Writes through a temporary beside the file; false (nothing written) for an empty or
// oversized thumbnail or any failure. Profiles are the program's own files: never through a link.
bool WriteColorMatchProfileFile(const std::string& path, const CBitmapImage& thumb, const double (&cdf)[3][256]);

// A user's profile name made safe as a file title: blank, "#", "%", "/", ":", ",", ";", the
// quotes, "&", "^", "@", "?", "|", "<", ">", "*" and control characters become "_", and so
// does a leading "."; everything else (a backslash, letters of any script) stays.
std::string CleanProfileName(const std::string& name);
// The profile a stored path or item name stands for: its file name only, inside folder after
// canonicalisation, ending in ".cmf" or exactly "Last_File.tmp"; "" when it is none of these.
std::string ResolveProfilePath(const std::string& folder, const std::string& stored);
// The ".cmf" regular files of the folder, as resolved paths, sorted by name ignoring case.
std::vector<std::string> ListColorMatchProfiles(const std::string& folder);
// A profile's display name: the file title with underscores as blanks.
std::string ProfileDisplayName(const std::string& path);
// The last path component (after "/" or "\").
std::string ProfileFileName(const std::string& path);
// The thumbnail a reference picture gets: fitted into 120 x 76, bilinear. False without pixels.
bool MakeReferenceThumbnail(const CBitmapImage& picture24, CBitmapImage& thumb);
// A reference from a picture of any depth ("Load Image"): its fitted thumbnail and the
// histograms of the whole picture, both at 24 bits. False, reference untouched, without pixels.
bool MakeColorMatchReference(const CBitmapImage& picture, ColorMatchReference& reference);
