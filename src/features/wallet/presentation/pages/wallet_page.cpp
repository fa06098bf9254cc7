#include "features/wallet/presentation/pages/wallet_page.h"

WalletPage::WalletPage() : PlaceholderPage(QStringLiteral("Wallet"), QStringLiteral("/wallet")) {}
