#pragma once
// The program's string table.

#include <string>

// The UTF-8 text of string id, or null when the table has no such string.
const char* LoadResourceString(int id);

// A command's string "prompt\ntip": the status bar's prompt and the button's tooltip; both
// empty for a command without one.
struct CommandPrompt {
    std::string status;
    std::string tip;
};
CommandPrompt LoadCommandPrompt(int commandId);
