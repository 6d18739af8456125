#include "tools/program_home.h"

#include "content/texts.h"

#include <filesystem>

namespace orvik::tool {

std::optional<std::string> missing_list(const std::string& program_dir,
                                        const std::optional<std::string>& list_path) {
    std::error_code error;
    if (list_path) {
        if (std::filesystem::is_regular_file(*list_path, error))
            return std::nullopt;
        return tr_utf8(text_id("manage", "Не удалось прочитать файл ")) + *list_path + ".";
    }
    for (const char* name : {"settings.xml", "feeds.opml"})
        if (std::filesystem::exists(program_dir + name, error))
            return std::nullopt;
    return "no feed list in " + program_dir + " (ORVIK_HOME names the program's directory)";
}

} // namespace orvik::tool
