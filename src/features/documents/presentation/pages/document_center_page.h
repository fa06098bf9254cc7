#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QString>

// The document centre at "/documents": nine document tools and the fixed
// list of recent files. "Document Scanner", "OCR", "Text Extractor" and
// "Handwriting Recognition" open the text-recognition dialog (a picture
// from the user's files, its text from the server); the other tools are
// announced as coming soon. Its grid follows the width the page is given.
class DocumentCenterPage : public DashScaffold {
    Q_OBJECT
public:
    explicit DocumentCenterPage(QWidget* parent = nullptr);

    // True for the four tools that recognise text.
    static bool recognisesText(const QString& tool);

private:
    void onTool(const QString& label);
};
