#pragma once
// The program's string table.

// The UTF-8 text of string id, or null when the table has no such string.
const char* LoadResourceString(int id);
