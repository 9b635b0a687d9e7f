#pragma once
// What the image preview's navigator needs of the document whose view it pans: centre the
// view at a fraction of the picture (-0.5..0.5 on each axis, 0 the middle) and refresh the
// panes and views once a drag ends. The document implements it.

class INavigatorDocument {
public:
    virtual ~INavigatorDocument() = default;
    virtual void CenterView(float fx, float fy) = 0;
    virtual void UpdatePanesAndViews() = 0;
};
