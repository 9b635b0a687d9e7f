#pragma once
// What the Tone Mapping dialog needs of the document it was opened from: a refresh when the
// source changed under it, the help pane, and a say before a batch set replaces its picture. The document implements it; the dialog never owns it.

#include <QString>

class IToneMapDocument {
public:
    virtual ~IToneMapDocument() = default;
    virtual void RefreshWithProgress() = 0;
    // A page of the Quick Help pane ("curves.htm").
    virtual void ShowHelpPage(const QString& page) = 0;
    // Before a batch set's HDR source replaces the document's picture: true when nothing
    // unsaved would be lost or the user agreed.
    virtual bool HasUnsavedChanges() const = 0;
    virtual bool ConfirmReplaceImage() = 0;
    // After it was replaced: the picture is the set's, never saved under the old name.
    virtual void ImageReplacedBySet() = 0;
};
