#pragma once

class QuorvinApp;

namespace quorvin::test {

// What every test scope starts with (the in-memory credential store and the
// like). Kept in one place so that each part adds its test default here.
void installTestDefaults(QuorvinApp& app);

}  // namespace quorvin::test
