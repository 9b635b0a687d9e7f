#pragma once
// Stands in for the Align Files dialog in the bench: no windows, and the save dialog answers
// with a path given on the command line.

#include <string>

#include "create/core/AlignHost.h"

class ConsoleAlignHost : public NullProgress<IAlignHost> {
public:
    explicit ConsoleAlignHost(std::string output = {}) : m_output(std::move(output)) {}
    void OpenProgressWindow(const std::string&) override {}
    void CloseProgressWindow() override {}
    std::string AskSaveFileName(const SaveFileRequest&) override { return m_output; }

private:
    std::string m_output;
};

// The view size of the Align Files work area the search compares.
inline constexpr int kAlignViewWidth = 640;
inline constexpr int kAlignViewHeight = 480;
