#pragma once
// The "Quick Steps" pane: the two steps of the program's workflow as big buttons, creating an
// HDR file and tone mapping it. Holds the document the frame hands it (never owned).

#include "ui/CaptionStatic.h"
#include "ui/SkinDialog.h"

class CTonalithDoc;

class CQuickStepsDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CQuickStepsDlg(QWidget* parent = nullptr);

    void SetDocument(CTonalithDoc* document);
    CTonalithDoc* GetDocument() const { return m_pDocument; }

    CCaptionStatic m_captionStep1;
    CCaptionStatic m_captionStep2;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    // Enter and Escape inside a pane must not end it.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnCreateHdr();
    void OnToneMapHdr();
    void OnOpenHdr();

    CTonalithDoc* m_pDocument = nullptr;
};
