#include "browse/placeholder_pages.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/texts.h"
#include "view/rss2html.h"
#include "xml/node.h"

namespace orvik {

namespace {

orvik::xml::node heading(const char* level, std::string text) {
    orvik::xml::node element(level);
    element.attr("align").value = "center";
    element.set_text(std::move(text));
    return element;
}

} // namespace

std::string placeholder_page(placeholder kind, const std::string& title, rss2html& generator,
                             const std::string& page_style, const std::string& reason,
                             const std::string& note) {
    orvik::xml::node html("html");
    if (!page_style.empty())
        html.child("head").child("style").set_text(page_style);
    orvik::xml::node& body = html.add(orvik::xml::node("body"));
    switch (kind) {
    case placeholder::updating:
        body.add(heading("h3", tr_text("browse", "Канал \"") + title +
                                   tr_text("browse", "\" находится в процессе обновления")));
        break;
    case placeholder::folder:
        body.add(heading("h3", title));
        break;
    case placeholder::not_loaded:
        body.add(heading("h3", title));
        body.add(heading("h4", tr_text("browse", "канал не загружен")));
        if (!reason.empty())
            body.add(heading("p", escape_xml(reason)));
        if (!reason.empty() && !note.empty())
            body.add(heading("p", escape_xml(note)));
        break;
    case placeholder::not_stored:
        body.add(heading("h3", title + tr_text("browse", " - канал не загружен")));
        break;
    }
    // The template's head section is markup of its own: it goes in as it is, first.
    std::string page = html.to_string("    ");
    const std::string start = "<html>";
    const auto at = page.find(start);
    if (at != std::string::npos)
        page.insert(at + start.size(), "\n" + generator.head_text());
    return page;
}

} // namespace orvik
