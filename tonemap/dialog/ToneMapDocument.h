#pragma once
// What the Tone Mapping dialog needs of the document it was opened from: a refresh when the
// source changed under it, and the help pane. The document implements it; the dialog never owns it.

#include <QString>

class IToneMapDocument {
public:
    virtual ~IToneMapDocument() = default;
    virtual void RefreshWithProgress() = 0;
    // A page of the Quick Help pane ("curves.htm").
    virtual void ShowHelpPage(const QString& page) = 0;
};
