// `gloam --validate [FILE|DIR]...` on files of its own: scenes, templates and a services file,
// found in folders all the way down, each line once with its place, and a count of errors and
// warnings.

#include "platform/app/CommandLine.h"
#include "platform/app/Validate.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gloam {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the temporary directory. The process id in its
// name keeps test processes running side by side apart, and SetUp first removes whatever an
// earlier run left there.
class ValidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("gloam-validate-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "levels/old");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // The stream is a temporary, so the file is written and closed before the path is returned. It
    // creates no folders: a name may only use those made in SetUp. The result is the full path, as
    // the report's lines quote it.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return (m_dir / name).string();
    }
    fs::path m_dir;
};

TEST_F(ValidateTest, ChecksTheGivenFilesAndFoldersAndCountsWhatItFinds) {
    const std::string good = write("levels/Good.yaml", "objects:\n  - name: A\n    components: [Camera]\n");
    const std::string loud = write("levels/old/Loud.yaml",
                                   "settings:\n  navigaton: {}\nobjects:\n  - name: A\n"
                                   "    components: [{SoundEmitter: {volume: 4}}]\n");
    const std::string broken = write("levels/old/Broken.yaml", "objects:\n  - name: A\n    scale: [1, 1e20, 1]\n");
    const std::string lamp = write("Lamp.yaml", "object:\n  name: Lamp\n  components: [{Light: {spotAngle: 400}}]\n");
    const std::string services = write("services.yaml", "ads:\n  loadSeconds: -3\n");
    write("levels/notes.txt", "not a scene\n");

    const ValidateReport report = validateFiles({(m_dir / "levels").string(), lamp, services, "NoSuchScene"});
    // Good, Loud and Broken from the folder, plus the lamp and the services file. The text file is
    // passed over, and the missing scene counts as refused but not as a file.
    EXPECT_EQ(report.files, 5);
    EXPECT_EQ(report.refused, 3) << "the broken scene, the services file with a bad value and the missing one";
    EXPECT_EQ(report.errors, 3);
    // Two from Loud and one from the lamp. Warnings alone do not make a file refused.
    EXPECT_EQ(report.warnings, 3);
    // The whole list is compared, so order matters: the missing name comes first although it was
    // given last, and Broken precedes Loud although it was written later. Places are line and
    // column from 1, so the 1e20 in Broken is at 3:16.
    const std::vector<std::string> expected = {
        "NoSuchScene:1:1: no such scene, file or folder",
        broken + ":3:16: scale 1e20 is outside -10000..10000",
        loud + ":2:3: warning: the settings have no section 'navigaton'; did you mean 'navigation'? (sections: "
               "language, navigation, render); it is ignored",
        loud + ":5:42: warning: SoundEmitter.volume 4 is outside 0..1; 1 is used",
        lamp + ":3:36: warning: Light.spotAngle 400 is outside 1..179; 179 is used",
        services + ":2:16: expected a number from 0 to 3600, found -3",
    };
    EXPECT_EQ(report.lines, expected);

    const ValidateReport clean = validateFiles({good});
    EXPECT_EQ(clean.files, 1);
    // Counts are not negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(clean.refused + clean.errors + clean.warnings, 0);
}

TEST_F(ValidateTest, WithNothingGivenChecksEveryShippedSceneTemplateLanguageAndTheServicesFile) {
    const ValidateReport report = validateFiles({});
    Texts texts;
    std::vector<DocError> errors;
    texts.loadFolder(assetsRoot() + "/texts", errors);
    const int languages = static_cast<int>(texts.names().size());
    // Without this, a folder of texts that failed to load would add 0 below and could go
    // unnoticed.
    EXPECT_GT(languages, 0);
    // The single 1 stands for the services file.
    EXPECT_EQ(report.files, static_cast<int>(sceneNames().size() + sceneload::templateNames().size() + 1) + languages);
    EXPECT_EQ(report.refused, 0);
    // Turns every reported line into a failure that shows its text, so a mere warning in a shipped
    // file fails the test too.
    for (const std::string& line : report.lines) ADD_FAILURE() << line;
}

TEST(ValidateCommandLine, TakesTheFilesAndFoldersThatFollow) {
    std::string error;
    // The list of paths ends at the next option, so "--data-dir" and its value are not taken for
    // files.
    auto cl = parseCommandLine({"--validate", "a.yaml", "levels", "--data-dir", "d"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->validate);
    EXPECT_EQ(cl->validatePaths, (std::vector<std::string>{"a.yaml", "levels"}));
    // With no paths the list is empty, which validateFiles takes as a request to check everything
    // shipped.
    EXPECT_TRUE(parseCommandLine({"--validate"}, error)->validatePaths.empty());
}

}  // namespace
}  // namespace gloam
