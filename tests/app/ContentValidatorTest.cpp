// `fps validate` checks every name code declares it looks up (DeclaredName) against
// the content folder, naming the declaration.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/runner/ContentValidator.h"
#include "engine/content/Resources.h"
#include "engine/content/Sounds.h"

using namespace engine;

// The two declared names matter only while their objects live. The test therefore validates the
// same shipped content twice, once inside their scope and once after it.
TEST(ContentValidatorTest, ReportsADeclaredNameWithoutItsFileUntilTheDeclarationEnds) {
    std::ostringstream out, err;
    {
        const Sounds::Name sound{"not_shipped_sound"};
        const Resources::Name tmpl{"Kits/NotShipped"};
        // Counts back from this statement to the sound declaration two lines up, and the
        // template's line is then line + 1. Keep the three statements adjacent and in this order,
        // or the expected positions no longer match.
        const int line = __LINE__ - 2;
        EXPECT_EQ(app::ContentValidator::Validate(FPS_DEFAULT_CONTENT_DIR, out, err), 2) << err.str();
        const std::string here = "tests/app/ContentValidatorTest.cpp:";
        EXPECT_NE(err.str().find("sounds/not_shipped_sound.wav: missing; " + here + std::to_string(line) +
                                 " needs the sound \"not_shipped_sound\""),
                  std::string::npos)
            << err.str();
        EXPECT_NE(err.str().find("resources/Kits/NotShipped.json: missing; " + here + std::to_string(line + 1) +
                                 " needs the template \"Kits/NotShipped\""),
                  std::string::npos)
            << err.str();
    }
    // Empties the text of the first run, so a failure below prints only what the second run wrote.
    err.str("");
    // The declarations are gone with their scope.
    EXPECT_EQ(app::ContentValidator::Validate(FPS_DEFAULT_CONTENT_DIR, out, err), 0) << err.str();
}
