// The engine's colour-match reference: profiles read and written in the profile folder, a
// reference taken from a picture, and the rule for settings streams that switch matching on.

#include "tonemap/engine/ToneMapEngine.h"

#include <cstring>
#include <sys/stat.h>

#include "tonemap/engine/finishing/ColorMatchProfile.h"

bool CToneMapEngine::WriteColorMatchProfile(const std::string& path, const CBitmapImage& thumb)
{
    return WriteColorMatchProfileFile(path, thumb, m_colorMatch.m_matchCdf);
}

// The profile is read into a local reference first, so a failed read leaves the engine's
// thumbnail, CDF, path and held flag as they were; the reason text is discarded.
bool CToneMapEngine::ReadColorMatchProfile(const std::string& path)
{
    ColorMatchReference reference;
    std::string reason;
    if (!ReadColorMatchProfileFile(path, reference, reason))
        return false;
    m_matchThumb.TakePixels(reference.thumb);
    std::memcpy(m_colorMatch.m_matchCdf, reference.cdf, sizeof reference.cdf);
    m_matchProfile = path;
    m_bMatchReference = true;
    return true;
}

// Loads only the thumbnail; the match CDF, the profile path and the held flag stay unchanged.
bool CToneMapEngine::ReadProfileThumbnail(const std::string& path)
{
    ColorMatchReference reference;
    std::string reason;
    if (!ReadColorMatchProfileFile(path, reference, reason))
        return false;
    m_matchThumb.TakePixels(reference.thumb);
    return true;
}

void CToneMapEngine::FindColorMatchProfiles()
{
    m_matchProfiles = ListColorMatchProfiles(m_strProfileFolder);
}

bool CToneMapEngine::FileExists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string CToneMapEngine::LastMatchFilePath() const
{
    return m_strProfileFolder.empty() ? std::string() : m_strProfileFolder + "/" + kLastMatchFileName;
}

// Takes the reference from a picture and switches matching on. The profile path is cleared because
// no file backs this reference. It is then saved as the last-match file when a profile folder is
// set.
bool CToneMapEngine::LoadMatchReference(const CBitmapImage& picture)
{
    ColorMatchReference reference;
    if (!MakeColorMatchReference(picture, reference))
        return false;
    m_bColorMatch = 1;
    m_matchThumb.TakePixels(reference.thumb);
    std::memcpy(m_colorMatch.m_matchCdf, reference.cdf, sizeof reference.cdf);
    m_matchProfile.clear();
    m_bMatchReference = true;
    // Silent on failure: the reference in memory still works.
    const std::string last = LastMatchFilePath();
    if (!last.empty())
        WriteColorMatchProfile(last, m_matchThumb);
    return true;
}

// Example: on with no stored profile keeps matching only if a reference is already held
// (KeptHeld), else returns Off. A named profile that cannot be resolved or read returns Missing
// with matching off.
MatchStreamOutcome CToneMapEngine::ApplyStreamMatch(bool on, const std::string& storedProfile)
{
    if (!on) {
        m_bColorMatch = 0;
        m_matchProfile.clear();
        return MatchStreamOutcome::Off;
    }
    if (storedProfile.empty()) {
        m_bColorMatch = m_bMatchReference ? 1 : 0;
        return m_bColorMatch ? MatchStreamOutcome::KeptHeld : MatchStreamOutcome::Off;
    }
    const std::string path = ResolveProfilePath(m_strProfileFolder, storedProfile);
    // A failed read keeps the previously held reference in memory; only matching and the profile
    // path are switched off.
    if (path.empty() || !ReadColorMatchProfile(path)) {
        m_bColorMatch = 0;
        m_matchProfile.clear();
        return MatchStreamOutcome::Missing;
    }
    m_bColorMatch = 1;
    return MatchStreamOutcome::Loaded;
}
