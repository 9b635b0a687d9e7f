#include "ui/ProgramFileTypes.h"

#include <QFileInfo>

namespace {
struct TypeName {
    const char* suffix;
    const char* name;
};

// As the open, settings and batch dialogs' filters name them; the preview beside a compressed
// file and the colour-match profiles have no filter and are named in the same way.
constexpr TypeName kTypeNames[] = {
    {"hdr", "Radiance HDR File"},
    {"hdri", "Radiance HDR File"},
    {"krv", "KORVA Compressed File"},
    {"krp", "KORVA Preview Picture"},
    {"krs", "Method and Color Settings"},
    {"cmf", "Color Match Profile"},
    {"batch", "Batch"},
};
}  // namespace

QString CProgramFileTypes::type(const QFileInfo& info) const
{
    if (info.isFile()) {
        const QString suffix = info.suffix();
        for (const TypeName& row : kTypeNames)
            if (suffix.compare(QLatin1String(row.suffix), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(row.name);
    }
    return QFileIconProvider::type(info);
}

CProgramFileTypes& ProgramFileTypes()
{
    static CProgramFileTypes provider;
    return provider;
}
