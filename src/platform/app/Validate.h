#pragma once
// `gloam --validate [FILE|DIR]...`: checks scene, template and services files as the game
// would load them and prints every error and warning as "file:line:column: message".

#include <string>
#include <vector>

namespace gloam {

struct ValidateReport {
    int files = 0;
    int refused = 0;   // files that would not load
    int errors = 0;    // lines, each printed once
    int warnings = 0;
    std::vector<std::string> lines;  // in the order found
};

// Checks the given files and the .yaml files below the given folders (nothing given: every
// shipped scene and template, the services file and the language tables). A file named services.yaml holds the
// services' settings; one whose top holds `object:` is a template, any other a scene; a name
// that is no path is a shipped scene's name.
ValidateReport validateFiles(const std::vector<std::string>& paths);

// Prints the report and returns the exit code: 0 when nothing was refused.
int runValidate(const std::vector<std::string>& paths);

}  // namespace gloam
