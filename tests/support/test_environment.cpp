// Linked into every test program: tests never need a display and never wait for a person, also
// when a test program is started by hand instead of through ctest. Values already set win.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("RUR_UNATTENDED", "1", 0);
    }
};

const TestEnvironment testEnvironment;

}  // namespace
