/*
 * Checks each case's digest against the digest file, or, when updating is asked for, rewrites the
 * file and the pinned pictures. Add only collects cases, and Finish must come after the last one.
 * Finish reads the file once and then either checks every case, or hands the old entries to
 * Rewrite so it can list what is new, changed or removed. ReportMismatch saves the current picture
 * under pinned-mismatches and describes how it differs from the pinned one when a picture folder
 * is set.
 */
#include "PinnedDigestTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

// The pictures of a removed case, whatever their extension.
void RemovePictures(const std::filesystem::path& withoutExtension)
{
    // Errors are ignored, so a missing folder or a file that cannot be removed leaves the rest as
    // it is. Matching by stem removes the case's picture under any extension.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(withoutExtension.parent_path(), ignored))
        if (entry.path().stem() == withoutExtension.filename())
            std::filesystem::remove(entry.path(), ignored);
}

}  // namespace

PinnedDigestTable::PinnedDigestTable(std::string digestFile, std::string writer, std::string pictureFolder)
    : m_digestFile(std::move(digestFile)), m_writer(std::move(writer)), m_pictureFolder(std::move(pictureFolder))
{
}

bool PinnedDigestTable::Updating()
{
    // Only a value starting with '1' turns updating on; when the variable is unset or holds
    // anything else, the table checks.
    const char* update = std::getenv("HALVORA_UPDATE_DIGESTS");
    return update && *update == '1';
}

void PinnedDigestTable::Add(const std::string& name, const std::string& digest, std::optional<PinnedPicture> picture)
{
    m_cases.push_back({name, digest, std::move(picture)});
}

std::vector<std::pair<std::string, std::string>> PinnedDigestTable::ReadPinned() const
{
    std::vector<std::pair<std::string, std::string>> digests;
    std::ifstream in(m_digestFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, hex;
        // Skips blank lines, '#' lines such as the header Rewrite writes, and lines with fewer
        // than two fields. Anything after the digest is ignored.
        if (line.empty() || line[0] == '#' || !(fields >> name >> hex))
            continue;
        digests.emplace_back(name, hex);
    }
    return digests;
}

std::string PinnedDigestTable::PinnedPicturePath(const std::string& name, const PinnedPicture& picture) const
{
    // A case name containing '/' places its picture in a subfolder of the picture folder.
    return m_pictureFolder + "/" + name + picture.Extension();
}

void PinnedDigestTable::Finish()
{
    // The file is read before the branch so that Rewrite can compare the new cases against the old
    // entries.
    const auto pinnedList = ReadPinned();
    if (Updating()) {
        Rewrite(pinnedList);
        return;
    }
    // ASSERT returns here, so an empty or unreadable file yields one failure instead of one per
    // case.
    ASSERT_FALSE(pinnedList.empty()) << "no digests in " << m_digestFile;
    // Duplicate names in the file collapse to the first entry, which the size check below then
    // notices.
    const std::map<std::string, std::string> pinned(pinnedList.begin(), pinnedList.end());
    EXPECT_EQ(pinned.size(), m_cases.size()) << "cases were added or removed: regenerate the digests";
    for (const Case& c : m_cases) {
        const auto it = pinned.find(c.name);
        if (it == pinned.end())
            ADD_FAILURE() << c.name << " has no pinned digest";
        else if (it->second != c.digest)
            ReportMismatch(c);
    }
}

void PinnedDigestTable::ReportMismatch(const Case& c) const
{
    std::ostringstream report;
    report << c.name << " renders different bytes";
    if (c.picture) {
        // Slashes become underscores so every mismatch lands directly in pinned-mismatches, inside
        // the working folder.
        std::string file = c.name;
        for (char& ch : file)
            if (ch == '/')
                ch = '_';
        const std::filesystem::path written =
            std::filesystem::absolute("pinned-mismatches") / (file + c.picture->Extension());
        report << "\n  now: " << (c.picture->Save(written.string()) ? written.string() : "(could not be written)");
        if (!m_pictureFolder.empty()) {
            const std::string pinnedPath = PinnedPicturePath(c.name, *c.picture);
            const std::optional<PinnedPicture> pinned = c.picture->LoadLike(pinnedPath);
            report << "\n  pinned: " << pinnedPath << "\n  "
                   << (pinned ? DescribeDifference(*pinned, *c.picture) : "the pinned picture is missing");
        }
    }
    ADD_FAILURE() << report.str();
}

void PinnedDigestTable::Rewrite(const std::vector<std::pair<std::string, std::string>>& pinnedList) const
{
    // gone starts with every pinned name and loses each name a current case matches, so what is
    // left afterwards was removed.
    std::map<std::string, std::string> gone(pinnedList.begin(), pinnedList.end());
    std::ofstream out(m_digestFile);
    out << "# Written by " << m_writer << " (HALVORA_UPDATE_DIGESTS=1): case, FNV-1a of its output.\n";
    for (const Case& c : m_cases) {
        out << c.name << ' ' << c.digest << '\n';
        const auto old = gone.find(c.name);
        if (old == gone.end())
            std::cout << "pinned digests: new " << c.name << '\n';
        else if (old->second != c.digest)
            std::cout << "pinned digests: changed " << c.name << '\n';
        if (old != gone.end())
            gone.erase(old);
        if (!m_pictureFolder.empty() && c.picture) {
            EXPECT_TRUE(c.picture->Save(PinnedPicturePath(c.name, *c.picture))) << c.name;
        }
    }
    for (const auto& [name, digest] : gone) {
        std::cout << "pinned digests: removed " << name << '\n';
        if (!m_pictureFolder.empty())
            RemovePictures(std::filesystem::path(m_pictureFolder) / name);
    }
    // Checked once at the end, since the stream's state keeps any earlier write failure.
    EXPECT_TRUE(out.good()) << m_digestFile;
}
