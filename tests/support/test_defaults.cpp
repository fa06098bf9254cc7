#include "support/test_defaults.h"

#include "core/app/quorvin_app.h"

namespace quorvin::test {

void installTestDefaults(QuorvinApp& app) {
    (void)app;
}

}  // namespace quorvin::test
