#pragma once
// How the tone-mapping engine reaches the screen. The Tone Mapping dialog implements it;
// hidden engines (previews of other dialogs) and tests use NullToneMapHost or a fake.

#include <string>

#include "platform/base/MessageBox.h"
#include "platform/base/ProgressHost.h"

class IToneMapHost : public IProgressHost {
public:
    // The progress strip of the preview control, 0..100; 0 hides it.
    virtual void SetPreviewProgress(int percent) = 0;
    // Repaints the preview control from the engine's preview image.
    virtual void RepaintPreview(bool eraseBackground) = 0;
    // The full-size result of a Full render: saved as a temporary JPEG and opened.
    virtual void OpenFullPreview() = 0;
    // The full-size result of a 2x Fine render: shown in a "Fine Preview" window.
    virtual void ShowFinePreview() = 0;
    // A refresh after a Full or final render asks for a new Quick preview instead.
    virtual void RenderQuickPreview() = 0;
    virtual int MessageBox(const std::string& text, unsigned type) = 0;
};

// No window: progress, previews and repaints do nothing; messages go to AfxMessageBox.
class NullToneMapHost : public NullProgress<IToneMapHost> {
public:
    void SetPreviewProgress(int) override {}
    void RepaintPreview(bool) override {}
    void OpenFullPreview() override {}
    void ShowFinePreview() override {}
    void RenderQuickPreview() override {}
    int MessageBox(const std::string& text, unsigned type) override { return AfxMessageBox(text, type); }
};
