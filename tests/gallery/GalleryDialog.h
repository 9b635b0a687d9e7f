/*
 * Declares the gallery dialog and the ids its template rows use. The gradient, list and progress
 * members are public because the grab code in the gallery's main file drives them directly.
 */
#pragma once
// A skinned dialog that holds one of every control of the toolkit.

#include "ui/GradientBar.h"
#include "ui/ShadedProgressCtrl.h"
#include "ui/SkinDialog.h"
#include "ui/SkinListBox.h"

// Ids run on from 2001 in declaration order; the template and the grab code refer to them only by
// name.
enum GalleryControlId {
    IDC_G_PUSH = 2001,
    IDC_G_DEFAULT,
    IDC_G_DISABLED,
    IDC_G_ACCENT,
    IDC_G_HIGHLIGHTED,
    IDC_G_ARROW,
    IDC_G_CHECK,
    IDC_G_CHECKED,
    IDC_G_CHECK_DISABLED,
    IDC_G_TAG,
    IDC_G_RADIO_A,
    IDC_G_RADIO_B,
    IDC_G_RADIO_DISABLED,
    IDC_G_SLIDER,
    IDC_G_SLIDER_EDIT,
    IDC_G_SLIDER_DISABLED,
    IDC_G_WHEEL,
    IDC_G_WHEEL_EDIT,
    IDC_G_READONLY_EDIT,
    IDC_G_GRADIENT,
    IDC_G_LIST,
    IDC_G_PROGRESS,
    IDC_G_FOOTER_CHECK,
};

class CGalleryDialog : public CSkinDialog {
    Q_OBJECT

public:
    explicit CGalleryDialog(QWidget* parent = nullptr);

    CGradientBar m_gradient;
    CSkinListBox m_list;
    CShadedProgressCtrl m_progress;

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
};
