#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QColor>
#include <QString>

#include <vector>

// The earned certificates at "/certificates": six sample certificates in a
// grid, fixed content that reaches no server. Their "Download" and "Share"
// buttons are drawn and take no taps.
class CertificatesPage : public DashScaffold {
    Q_OBJECT
public:
    struct Certificate {
        QString title;
        QString issuer;
        QString date;
        QColor accent;
    };
    static const std::vector<Certificate>& samples();

    explicit CertificatesPage(QWidget* parent = nullptr);
};
