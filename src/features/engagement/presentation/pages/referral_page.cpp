#include "features/engagement/presentation/pages/referral_page.h"

ReferralPage::ReferralPage() : PlaceholderPage(QStringLiteral("Referral"), QStringLiteral("/referral")) {}
