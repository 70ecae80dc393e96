/*
 * Rebuilds the fixture for each test; assigning fresh boxes drops earlier answers and hooks.
 */
#include "AppTest.h"

namespace orbitest::test {

void AppTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_disc = std::make_unique<DiscTree>();
    m_boxes = ScriptedBoxes();
}

void AppTest::cleanup()
{
    m_disc.reset();
    m_config.reset();
}

} // namespace orbitest::test
