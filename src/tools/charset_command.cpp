// orvik-tool charset FILE: the encoding the detector finds for the whole file, or an
// empty line when it is not confident.

#include "content/charset_detector.h"
#include "content/texts.h"
#include "tools/command.h"
#include "xml/text.h"

#include <cstdio>
#include <filesystem>

namespace orvik {

namespace {

int print_charset(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool charset FILE\n");
        return 1;
    }
    std::string bytes;
    std::error_code error;
    if (std::filesystem::is_directory(args[0], error) || !orvik::xml::read_file(args[0], bytes)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     args[0].c_str());
        return 1;
    }
    std::printf("%s\n", detect_charset(bytes).c_str());
    return 0;
}

const orvik::tool::registration charset_command("charset", "FILE", print_charset);

} // namespace

} // namespace orvik
