#pragma once
// "Resize Original HDR Image": asks for a new size of a picture whose size the caller gives.
// It resizes nothing itself. Use:
//     CResizeHdrDlg dialog(width, height);
//     if (dialog.DoModal() == IDOK)
//         image.Resize(dialog.m_nWidth, dialog.m_nHeight, dialog.m_nInterpolation == 1);
// On IDOK the size is within the picture limits (1..65535 a side, at most 2^29 pixels).

#include "create/core/ResizeHdrModel.h"
#include "ui/CaptionStatic.h"
#include "ui/SkinDialog.h"

class CResizeHdrDlg : public CSkinDialog, public CResizeHdrModel {
    Q_OBJECT

public:
    explicit CResizeHdrDlg(QWidget* parent = nullptr);
    CResizeHdrDlg(int origWidth, int origHeight, QWidget* parent = nullptr);

    // The field's text through atoi; 0 when there is no such field.
    int GetEditInt(int id) const;
    void SetEditInt(int id, int value);

    CCaptionStatic m_captionInterpolation;
    bool m_bUpdating = false;
    // Off for pictures that only the smooth resampler takes: "Bi-Cubic" is greyed.
    bool m_bBicubicAllowed = true;

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    bool OnCommand(int id) override;
    void OnOK() override;

private:
    void OnChangeWidthPercent();
    void OnChangeHeightPercent();
    void OnChangeWidthPixels();
    void OnChangeHeightPixels();
    // Runs a change handler of the model unless the dialog is writing the fields itself.
    void OnFieldChanged(int id, void (CResizeHdrModel::*handler)(int));
    void ConnectField(int id, void (CResizeHdrDlg::*handler)());
    // Writes the model's four numbers, all but keptField, without change notifications.
    void ShowModel(int keptField = 0);
    bool ReadFields();
    void FailSize(SizeField field);
};
