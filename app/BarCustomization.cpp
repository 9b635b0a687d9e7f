/*
 * Turns a BarCustomization into compact JSON and reads it back. ToJson writes each toolbar, each
 * menu and the three options under fixed keys. FromJson reads the same keys and passes every id
 * list through FromArray, so only in-range values survive, at most 256 per list. Text that does
 * not parse, or whose root is not an object, gives nothing; missing keys leave empty lists or the
 * options' defaults.
 */
#include "app/BarCustomization.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Stored ids come from a file: anything outside a command id's range is dropped.
constexpr int kLowestItem = -64;
// Upper bound for any stored id; the lower bound is chosen by each caller of FromArray.
constexpr int kHighestItem = 0xFFFF;
constexpr std::size_t kMostItems = 256;

QJsonArray ToArray(const std::vector<int>& values)
{
    QJsonArray array;
    for (int value : values)
        array.append(value);
    return array;
}

std::vector<int> FromArray(const QJsonValue& value, int lowest)
{
    std::vector<int> values;
    for (const QJsonValue& item : value.toArray()) {
        // An item that is not an integer, or is absent, becomes kLowestItem - 1, which the range
        // test below always rejects.
        const int v = item.toInt(kLowestItem - 1);
        // Example: with lowest -64, items [-1, 0, 70000, 5] keep -1, 0 and 5; anything after the
        // 256th kept value is dropped.
        if (v >= lowest && v <= kHighestItem && values.size() < kMostItems)
            values.push_back(v);
    }
    return values;
}
}  // namespace

QByteArray BarCustomization::ToJson() const
{
    QJsonArray bars;
    for (const CustomToolBar& bar : toolBars)
        bars.append(QJsonObject{{"name", bar.name},
                                {"title", bar.title},
                                {"builtIn", bar.builtIn},
                                {"items", ToArray(bar.items)}});
    QJsonArray menuList;
    for (const CustomMenu& menu : menus)
        menuList.append(QJsonObject{{"title", menu.title}, {"builtIn", menu.builtIn}, {"commands", ToArray(menu.commands)}});
    const QJsonObject root{{"toolBars", bars},
                           {"menus", menuList},
                           {"screenTips", options.screenTips},
                           {"shortcutsInTips", options.shortcutsInTips},
                           {"largeIcons", options.largeIcons}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<BarCustomization> BarCustomization::FromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    BarCustomization result;
    for (const QJsonValue& value : root.value("toolBars").toArray()) {
        const QJsonObject bar = value.toObject();
        CustomToolBar item{bar.value("name").toString(), bar.value("title").toString(),
                           bar.value("builtIn").toBool(), FromArray(bar.value("items"), kLowestItem)};
        // A bar without a name is skipped; menus below are kept even when untitled, since Apply
        // matches them by position.
        if (!item.name.isEmpty())
            result.toolBars.push_back(std::move(item));
    }
    for (const QJsonValue& value : root.value("menus").toArray()) {
        const QJsonObject menu = value.toObject();
        result.menus.push_back(
            {menu.value("title").toString(), menu.value("builtIn").toBool(), FromArray(menu.value("commands"), 1)});
    }
    // Absent options fall back to the same defaults that BarOptions itself declares.
    result.options.screenTips = root.value("screenTips").toBool(true);
    result.options.shortcutsInTips = root.value("shortcutsInTips").toBool(true);
    result.options.largeIcons = root.value("largeIcons").toBool(false);
    return result;
}
