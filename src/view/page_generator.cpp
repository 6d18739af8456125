#include "view/page_generator.h"

#include <filesystem>
#include <system_error>

namespace orvik {

void configure_page_generator(rss2html& generator, const settings& values,
                              const std::string& program_dir) {
    generator.set_program_dir(program_dir);
    if (values.styles_enabled)
        generator.load_styles(values.styles_file);
    std::error_code error;
    if (values.templates_enabled && std::filesystem::is_regular_file(values.templates_file, error))
        generator.load_template(values.templates_file);
}

} // namespace orvik
