#pragma once
// The pinned outputs of one test: a digest file beside the test, one "case digest" line a
// case, and optionally a folder of the pictures the digests were taken of. A case whose
// digest changed fails with its picture written into the test's working folder and, where a
// pinned picture is kept, where the two differ most.
//
// HALVORA_UPDATE_DIGESTS=1 rewrites the file and the pictures instead, and lists the cases
// that changed, came or went.

#include <optional>
#include <string>
#include <vector>

#include "PinnedPicture.h"

class PinnedDigestTable {
public:
    // writer names the test in the file's first line; pictureFolder may be empty.
    PinnedDigestTable(std::string digestFile, std::string writer, std::string pictureFolder = {});

    void Add(const std::string& name, const std::string& digest, std::optional<PinnedPicture> picture = std::nullopt);
    // Checks (or rewrites) every case added.
    void Finish();

    static bool Updating();

private:
    struct Case {
        std::string name;
        std::string digest;
        std::optional<PinnedPicture> picture;
    };
    std::string m_digestFile;
    std::string m_writer;
    std::string m_pictureFolder;
    std::vector<Case> m_cases;

    std::vector<std::pair<std::string, std::string>> ReadPinned() const;
    void Rewrite(const std::vector<std::pair<std::string, std::string>>& pinned) const;
    void ReportMismatch(const Case& c) const;
    std::string PinnedPicturePath(const std::string& name, const PinnedPicture& picture) const;
};
