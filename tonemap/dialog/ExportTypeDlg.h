#pragma once
// "Select Exported Type" (template 207): the format of a batch run's pictures, asked before
// anything renders.

#include "ui/CaptionStatic.h"
#include "ui/SkinDialog.h"

class CExportTypeDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CExportTypeDlg(QWidget* parent = nullptr);

    int m_nType = -1;              // 0 JPG, 1 PNG, 2 BMP, 3 PSD; the caller sets it
    QWidget* m_pOwnerWnd = nullptr;  // the dialog is centred on it
    CCaptionStatic m_caption;

    // The extension of a type ("jpg" for anything out of range).
    static const char* Extension(int type);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
