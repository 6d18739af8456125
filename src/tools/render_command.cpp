// orvik-tool render FILE [--template T] [--styles CSS] [--reference-date TEXT] [--base URL]:
// the page of a stored feed document as the download worker makes it, on standard
// output byte for byte as the page file gets it; the counts on standard error.

#include "content/texts.h"
#include "core/program.h"
#include "tools/command.h"
#include "view/rss2html.h"
#include "xml/text.h"

#include <cstdio>
#include <optional>
#include <string>

namespace orvik {

namespace {

// The arguments of one run, filled by read_options and used by render_page. An empty template_path
// or styles_path means that nothing is loaded for it, so passing "" equals leaving the option out.
struct render_options {
    std::string document;
    std::string template_path;
    std::string styles_path;
    std::string reference_date;
    std::string base;
};

// Accepts options before or after the document; a repeated option keeps its last value. Gives
// nullopt for an unknown option, a missing value, a second document or none.
std::optional<render_options> read_options(const orvik::tool::arguments& args) {
    render_options options;
    bool have_document = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Points at the field that the next argument will fill, or is null when arg is not an
        // option.
        std::string* value = arg == "--template"         ? &options.template_path
                             : arg == "--styles"         ? &options.styles_path
                             : arg == "--reference-date" ? &options.reference_date
                             : arg == "--base"           ? &options.base
                                                         : nullptr;
        if (value) {
            // Steps onto the value, which may itself begin with "--". With {"a.xml", "--base"}, i
            // goes from 1 to 2, the size, so the value is missing.
            if (++i == args.size())
                return std::nullopt;
            *value = args[i];
        } else if (!have_document && !arg.starts_with("--")) {
            options.document = arg;
            have_document = true;
        } else {
            return std::nullopt;
        }
    }
    if (!have_document)
        return std::nullopt;
    return options;
}

int render_page(const orvik::tool::arguments& args) {
    const auto options = read_options(args);
    if (!options) {
        std::fprintf(stderr, "usage: orvik-tool render FILE [--template T] [--styles CSS] "
                             "[--reference-date TEXT] [--base URL]\n");
        return 1;
    }
    std::string body;
    if (!orvik::xml::read_file(options->document, body)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     options->document.c_str());
        return 1;
    }
    rss2html generator;
    generator.set_program_dir(orvik::find_program_dir());
    if (!options->styles_path.empty())
        generator.load_styles(options->styles_path);
    if (!options->template_path.empty() && !generator.load_template(options->template_path)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     options->template_path.c_str());
        return 1;
    }
    generator.set_reference_date(options->reference_date);
    generator.generate_text(std::move(body), options->base);
    const std::string page = generator.page_bytes();
    std::fwrite(page.data(), 1, page.size(), stdout);
    std::fprintf(stderr, "items=%d new=%d encoding=%s\n", generator.item_count(),
                 generator.new_item_count(), generator.encoding().c_str());
    return 0;
}

// Constructed before main looks up a command; this object's constructor is what puts "render" into
// the list.
const orvik::tool::registration
    render_command("render",
                   "FILE [--template T] [--styles CSS] [--reference-date TEXT] [--base URL]",
                   render_page);

} // namespace

} // namespace orvik
