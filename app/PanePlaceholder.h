#pragma once
// Stands in a docking pane until its real dialog exists: the skin's panel colour, the pane's
// name, and the document and help page it was handed.

#include <QString>
#include <QWidget>

class CTonalithDoc;

class CPanePlaceholder : public QWidget {
    Q_OBJECT

public:
    CPanePlaceholder(const QString& title, QWidget* parent = nullptr);

    void SetDocument(CTonalithDoc* document);
    CTonalithDoc* GetDocument() const { return m_pDocument; }
    void LoadHelpPage(const QString& page);
    const QString& GetHelpPage() const { return m_strHelpPage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strTitle;
    QString m_strHelpPage;
    CTonalithDoc* m_pDocument = nullptr;
};
