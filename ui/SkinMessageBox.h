#pragma once
// The dialog that shows every message box of the program: a heading apart from the body, two
// buttons at most, and the id of the button (or IDCANCEL for Escape and the close box).
// MB_DEFBUTTON2 makes the left button (No) the one Enter answers.

#include "ui/SkinDialog.h"

#include <QString>

class CSkinMessageBox : public CSkinDialog {
    Q_OBJECT

public:
    // An empty caption becomes the application's name.
    CSkinMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type, unsigned helpId);

    QString m_strText;
    QString m_strCaption;
    unsigned m_nType;
    unsigned m_nHelpId;

    // "Heading\nBody": the heading before the first newline; without one (or with it first),
    // the caption is the heading and the whole text the body.
    static void SplitMessage(const QString& text, const QString& caption, QString* heading, QString* body);
    // The standard box, or the long one for a body the standard one cannot show whole.
    static int TemplateFor(const QString& text, const QString& caption);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    // Y, N and the other buttons' letters answer without Alt.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetUpButtons();
    void MakeDefaultButton(int defaultId, int otherId);
};
