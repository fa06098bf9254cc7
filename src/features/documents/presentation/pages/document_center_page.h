#pragma once

#include "core/router/placeholder_page.h"

// Stands in for the screen until it is built.
class DocumentCenterPage : public PlaceholderPage {
public:
    DocumentCenterPage();
};
