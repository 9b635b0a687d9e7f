#pragma once
// What the Fine Preview and the sample windows share: a borderless, modeless window around
// one clickable picture (placeholder IDC_TM_PREVIEW). Enter or Esc closes it; it deletes itself.

#include "ui/ImagePreviewStatic.h"
#include "ui/SkinDialog.h"

class CPictureWnd : public CSkinDialog {
    Q_OBJECT

public:
    explicit CPictureWnd(int idTemplate);

    CImagePreviewStatic m_preview;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
};
