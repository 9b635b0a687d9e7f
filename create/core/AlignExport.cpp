// Export of an aligned picture: the file name the user picks and the 8-bit save.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "create/core/AlignEngine.h"
#include "image/BitmapImage.h"
#include "platform/base/BracketSaveNames.h"
#include "platform/base/MessageBox.h"
#include "platform/base/FileFailure.h"
#include "platform/base/SafeFileWriter.h"

namespace {

struct FilterEntry {
    const char* pattern;
    const char* entry;
};

constexpr FilterEntry kExportFilters[] = {
    {"*.png", "Portable Graphics (*.png)|*.png|"}, {"*.jpg", "JPG File (*.jpg)|*.jpg|"},
    {"*.bmp", "Windows Bitmap (*.bmp)|*.bmp|"},    {"*.psd", "Adobe Photoshop (*.psd)|*.psd|"},
    {"*.tif", "Tif File (*.tif)|*.tif|"},          {"*.tga", "Targa File (*.tga)|*.tga|"},
};

// "photo.jpg" becomes "photo_Aligned.jpg"; a name without '.' stays as it is.
std::string AlignedName(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot) + "_Aligned" + name.substr(dot);
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "*" + the lower-cased extension with its dot; "*.jpg" when there is none or when no writer
// saves that type (a Photo CD source, say).
std::string ExtensionPattern(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.empty() || FileTypeFromExtension(extension) == IMAGE_AUTO)
        return "*.jpg";
    return "*" + LowerCase(extension);
}

// The proposed name carries the extension the filter proposes ("a_Aligned.pcd" becomes
// "a_Aligned.jpg"); one that only differs in case stays.
std::string WithPatternExtension(const std::string& name, const std::string& pattern)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return "*" + LowerCase(name.substr(dot)) == pattern ? name : name.substr(0, dot) + pattern.substr(1);
}

// The source's own type first: jpg, bmp and psd move to the front, png is first already,
// anything else gets an entry of its own in front of the list.
std::string ExportFilter(const std::string& pattern)
{
    std::string front, rest;
    for (const FilterEntry& filter : kExportFilters) {
        const bool movesToFront = pattern == filter.pattern && pattern != "*.tif" && pattern != "*.tga";
        (movesToFront ? front : rest) += filter.entry;
    }
    if (front.empty() && pattern != "*.png")
        front = "Last File Extension (" + pattern + ")|" + pattern + "|";
    return front + rest + "|";
}

// A chosen file that exists and cannot be written is refused with a message.
std::string RefuseReadOnly(const std::string& path)
{
    if (!path.empty() && IsWriteProtected(path)) {
        AfxMessageBox("File is read-only.\nThe existing file is read only and it can't be overwritten.");
        return std::string();
    }
    return path;
}

}  // namespace

std::vector<std::string> CAlignEngine::SourcePaths() const
{
    std::vector<std::string> paths;
    if (m_pSources)
        for (const auto& record : *m_pSources)
            paths.push_back(record->path);
    return paths;
}

// The export starts in the source's folder: its proposed name is kept clear of the bracket there.
std::string CAlignEngine::ClearOfSources(const std::string& sourcePath, const std::string& fileName) const
{
    return FileNameClearOfSources(std::filesystem::path(sourcePath).parent_path().string(), fileName, SourcePaths());
}

std::string CAlignEngine::AskExportPath8(const std::string& sourcePath)
{
    const std::string pattern = ExtensionPattern(sourcePath);
    const SaveFileRequest request{"Save image", ExportFilter(pattern), pattern, sourcePath,
                                  ClearOfSources(sourcePath, WithPatternExtension(AlignedName(sourcePath), pattern)),
                                  SourcePaths()};
    return RefuseReadOnly(m_host.AskSaveFileName(request));
}

std::string CAlignEngine::AskExportPath16(const std::string& sourcePath)
{
    const SaveFileRequest request{"Save HDR file", "HDR Radiance file (*.hdr)|*.hdr||", "*.hdr", sourcePath,
                                  ClearOfSources(sourcePath, AlignedName(sourcePath)), SourcePaths()};
    return RefuseReadOnly(m_host.AskSaveFileName(request));
}

bool CAlignEngine::SaveAligned8(std::vector<std::uint8_t> rgb, int width, int height, const std::string& path)
{
    CWaitCursorScope wait(m_host);
    CBitmapImage image;
    if (image.CreateFromRgb24(rgb.data(), width, height) != 0)
        return false;
    rgb = std::vector<std::uint8_t>();
    image.m_nJpegQuality = m_nJpegQuality;
    image.m_bFullChroma = m_bJpegFullChroma;
    if (image.Save(path) != 0) {
        AfxMessageBox(WithFileFailure("Can't save the file"));
        return false;
    }
    return true;
}
