/*
 * Exercises the replacer, which fills %[name]% placeholders in a template from a table of
 * variables. It has two rendering paths: render() returns the text, and render_into() writes it to
 * the caller's string in one pass. Both must give the same text, though they differ in what they
 * add to the table. Values are looked up at each rendering, while a new template or new delimiters
 * change how the text is split.
 */
#include "view/replacer.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

struct render_case {
    const char* template_text;
    const char* expected;
};

// Both rendering paths must agree on every template.
TEST(Replacer, RendersPlaceholdersAndLiteralsBothWays) {
    // A name runs to the first "]%", so "%[%[title]%]%" asks for the unknown "%[title", which is
    // empty, and leaves "]%". An opening without a closing is dropped and the rest kept:
    // "%[title]" gives "title]". Names are case-sensitive, and placeholders inside a value are not
    // expanded.
    for (const render_case& c : {
             render_case{"<b>%[title]%</b>", "<b>x</b>"},
             render_case{"%[title]%%[title]%", "xx"},
             render_case{"a %[title b", "a title b"},
             render_case{"a %[title]% %[b", "a x b"},
             render_case{"%[]%", ""},
             render_case{"", ""},
             render_case{"plain", "plain"},
             render_case{"]% alone", "]% alone"},
             render_case{"%[Title]%", ""},
             render_case{"%[%[title]%]%", "]%"},
             render_case{"%[with space]%!", "spaced!"},
             render_case{"%[recursive]%", "%[title]%"},
             render_case{"%[title]", "title]"},
             render_case{"%", "%"},
         }) {
        replacer r;
        r.variable("title") = "x";
        r.variable("with space") = "spaced";
        r.variable("recursive") = "%[title]%";
        r.set_template(c.template_text);
        EXPECT_EQ(r.render(), c.expected) << c.template_text;
        // Starts non-empty to show that render_into() replaces the string and does not append to
        // it.
        std::string out = "old";
        r.render_into(out);
        EXPECT_EQ(out, c.expected) << c.template_text;
        EXPECT_EQ(r.output(), "") << c.template_text;
    }
}

// Rendering is not read-only: a name missing from the table is added to it with an empty value.
TEST(Replacer, ReadingAnUnknownVariableCreatesItEmpty) {
    replacer r;
    r.set_template("%[unknown]%");
    EXPECT_EQ(r.render(), "");
    ASSERT_EQ(r.variables().count("unknown"), 1u);
    EXPECT_EQ(r.variables().at("unknown"), "");
}

TEST(Replacer, OnlyTheOnePassRenderingCreatesTheEmptyName) {
    replacer r;
    r.set_template("%[]%");
    r.render();
    EXPECT_EQ(r.variables().count(""), 0u);
    std::string out;
    // This path looks up the empty name like any other and so adds it, while render() above
    // skipped it.
    r.render_into(out);
    EXPECT_EQ(r.variables().count(""), 1u);
}

TEST(Replacer, ANewTemplateIsParsedAgain) {
    replacer r;
    r.variable("a") = "1";
    r.variable("b") = "2";
    r.set_template("[%[a]%]");
    EXPECT_EQ(r.render(), "[1]");
    r.set_template("(%[b]%)");
    EXPECT_EQ(r.render(), "(2)");
}

TEST(Replacer, ValuesAreReadAtEachRendering) {
    replacer r;
    r.set_template("<%[v]%>");
    r.variable("v") = "one";
    EXPECT_EQ(r.render(), "<one>");
    r.variable("v") = "two";
    EXPECT_EQ(r.render(), "<two>");
}

TEST(Replacer, OtherDelimitersApplyToTheNextRendering) {
    replacer r;
    r.variable("v") = "x";
    r.set_template("{{v}} %[v]%");
    EXPECT_EQ(r.render(), "{{v}} x");
    // The template is not set again, so the change of delimiters alone must cause a new split.
    r.set_delimiters("{{", "}}");
    EXPECT_EQ(r.render(), "x %[v]%");
    // An empty opening delimiter turns substitution off, and the default delimiters do not come
    // back.
    r.set_delimiters("", "}}");
    EXPECT_EQ(r.render(), "{{v}} %[v]%");
}

TEST(Replacer, CopyingVariablesReplacesTheWholeTable) {
    replacer from, to;
    from.variable("a") = "1";
    to.variable("b") = "2";
    to.copy_variables_from(from);
    EXPECT_EQ(to.variables(), from.variables());
    // Copying from itself must not clear the table before reading it.
    to.copy_variables_from(to);
    EXPECT_EQ(to.variables().at("a"), "1");
}

TEST(Replacer, ACopyRendersFromItsOwnTable) {
    replacer original;
    original.set_template("<%[v]%>");
    original.variable("v") = "original";
    EXPECT_EQ(original.render(), "<original>");
    // Copied after a rendering, so whatever that rendering prepared is copied too; the copy must
    // still read its own table and not the original's.
    replacer copy = original;
    copy.variable("v") = "copy";
    EXPECT_EQ(copy.render(), "<copy>");
    original.copy_variables_from(copy);
    EXPECT_EQ(original.render(), "<copy>");
    {
        // Destroyed at the end of this block, so the rendering after it fails if the assigned copy
        // still depends on the temporary's table.
        replacer temporary = original;
        temporary.render();
        copy = temporary;
    }
    copy.variable("v") = "after";
    EXPECT_EQ(copy.render(), "<after>");
}

TEST(Replacer, BytesOfAnyValuePassThrough) {
    replacer r;
    // The length is given because the value begins with a zero byte, where a plain C string would
    // end.
    const std::string value("\0\xff\xe0", 3);
    r.variable(std::string("\xc8\xec\xff", 3)) = value;
    r.set_template("%[\xc8\xec\xff]%");
    EXPECT_EQ(r.render(), value);
}

} // namespace
