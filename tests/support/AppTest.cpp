#include "AppTest.h"

#include <filesystem>
#include <fstream>

namespace orbitest::test {

void AppTest::init()
{
    m_config = std::make_unique<TempConfig>();
    // The window's runs are recorded in the test's own catalogue; a disc new to it is not asked a
    // label (a window beside the main one), but where a test asks for it.
    std::filesystem::create_directories(m_config->keyDirectory());
    std::ofstream(m_config->keyDirectory() / "catalogue.json") << R"({"record": true, "askLabel": false})";
    m_disc = std::make_unique<DiscTree>();
    m_boxes = ScriptedBoxes();
}

void AppTest::cleanup()
{
    m_disc.reset();
    m_config.reset();
}

} // namespace orbitest::test
