#pragma once

class QWidget;

// Builds the application's navigation root inside `window`.
QWidget* createAppRoot(QWidget* window);
