#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QString>

// The resource studio at "/resource-studio": twelve kinds of teaching
// resource and three fixed recent creations. "Poster", "Mind Map",
// "Infographic", "Science Diagram", "Timeline" and "Image Generator" open
// the image-generation dialog; the other kinds announce that their editor is
// coming soon. Its grids follow the width the page is given.
class ResourceStudioPage : public DashScaffold {
    Q_OBJECT
public:
    explicit ResourceStudioPage(QWidget* parent = nullptr);

    // True for the six kinds that generate a picture.
    static bool generatesImage(const QString& kind);
    // The image-generation provider that the integrations catalogue
    // recommends, named in the hint for an unconfigured server.
    static const QString recommendedImageProvider;

private:
    void onCreate(const QString& label);
};
