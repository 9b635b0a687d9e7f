#pragma once
// "Match Color" (template 147): the name of a new colour-match profile, beside the reference
// thumbnail it will hold.

#include "image/BitmapImage.h"
#include "ui/ImagePreviewStatic.h"
#include "ui/SkinDialog.h"

#include <QString>

class CMatchPresetDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CMatchPresetDlg(QWidget* parent = nullptr);

    QString m_strName;        // edit 1001; the caller sets it before showing
    CBitmapImage m_thumb;     // the picture shown over placeholder 1142
    CImagePreviewStatic m_preview;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
