#pragma once

#include <QObject>

#include <functional>

// Each test file registers its one QTest class; the suite's main runs the one
// named on the command line (CTest runs one process per file) or all of them.
namespace quorvin::test {

using TestFactory = std::function<QObject*()>;
bool registerTest(const char* file, TestFactory factory);

}  // namespace quorvin::test

#define QUORVIN_TEST(Class)                                                                 \
    namespace {                                                                             \
    const bool quorvinTestRegistered_##Class =                                              \
        ::quorvin::test::registerTest(__FILE__, [] { return static_cast<QObject*>(new Class); }); \
    }
