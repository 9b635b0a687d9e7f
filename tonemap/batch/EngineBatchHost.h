#pragma once
// The batch run without a window: an engine, the HDR image an HDR set's source is read into,
// and the set whose source is loaded, so a set's source is decoded once however many of its
// items follow each other. "halvora-bench batch run" and the tests drive it.

#include "image/HdrImage.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <functional>
#include <string>

class CEngineBatchHost : public IBatchRunHost {
public:
    CEngineBatchHost();
    ~CEngineBatchHost() override;

    CToneMapEngine& Engine() { return m_engine; }
    // Polled between the steps and by the render's progress; never cancels when empty.
    void SetCancelTest(std::function<bool()> cancelled) { m_cancelTest = std::move(cancelled); }

    bool LoadItem(const std::string& itemPath, std::string& reason) override;
    bool RenderFinal(std::string& reason) override;
    bool SaveResult(const std::string& outputPath, std::string& reason) override;
    bool Cancelled() override;

private:
    // The engine's host: progress polls the cancel test, messages become the failure's reason.
    class RenderHost : public NullToneMapHost {
    public:
        explicit RenderHost(CEngineBatchHost& owner) : m_owner(owner) {}
        void SetPreviewProgress(int percent) override;
        int MessageBox(const std::string& text, unsigned type) override;
        std::string m_lastMessage;
        bool m_cancelled = false;

    private:
        CEngineBatchHost& m_owner;
    };

    CToneMapEngine m_engine;
    CHdrImage m_hdr;
    std::string m_setFile;  // the set whose source the engine holds
    RenderHost m_renderHost;
    std::function<bool()> m_cancelTest;
};
