/*
 * Gives a page generator its program directory and, as the settings allow, the user's style sheet
 * and template.
 */
#include "view/page_generator.h"

#include "core/program.h"

#include <filesystem>
#include <system_error>

namespace orvik {

void configure_page_generator(rss2html& generator, const settings& values,
                              const std::string& program_dir) {
    generator.set_program_dir(program_dir);
    if (values.styles_enabled)
        generator.load_styles(program_path(program_dir, values.styles_file));
    const std::string template_file = program_path(program_dir, values.templates_file);
    // With an error code the check does not throw; a failed one counts as no file.
    std::error_code error;
    if (values.templates_enabled && std::filesystem::is_regular_file(template_file, error))
        generator.load_template(template_file);
}

} // namespace orvik
