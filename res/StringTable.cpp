/*
 * Finds strings by id with a linear scan of a fixed table and returns pointers to static literals.
 * A command's string is split at its first newline into a status prompt and a tooltip.
 */
#include "res/StringTable.h"

#include "res/Resource.h"

namespace {
struct StringRow {
    int id;
    const char* text;
};

constexpr StringRow kStrings[] = {
    {IDS_MSGBOX_OK, "&Ok"},
    {IDS_MSGBOX_CANCEL, "&Cancel"},
    {IDS_MSGBOX_ABORT, "&Abort"},
    {IDS_MSGBOX_RETRY, "&Retry"},
    {IDS_MSGBOX_IGNORE, "&Ignore"},
    {IDS_MSGBOX_YES, "&Yes"},
    {IDS_MSGBOX_NO, "&No"},
    {IDS_APP_TITLE, "Halvora HDR"},
    {ID_CREATE_NEW_HDRI, "Create new HDR file from LDR images\nCreate new HDR file"},
};
}  // namespace

const char* LoadResourceString(int id)
{
    // The first matching row wins.
    for (const StringRow& row : kStrings)
        if (row.id == id)
            return row.text;
    return nullptr;
}

CommandPrompt LoadCommandPrompt(int commandId)
{
    const char* text = LoadResourceString(commandId);
    if (!text)
        return {};
    const std::string both = text;
    const std::size_t newline = both.find('\n');
    // Without a newline the whole string becomes the prompt and the tip is empty. For
    // ID_CREATE_NEW_HDRI the prompt is the text before '\n' and the tip is the text after it.
    if (newline == std::string::npos)
        return {both, {}};
    return {both.substr(0, newline), both.substr(newline + 1)};
}
