/*
 * Keeps a complete page template in the program as one UTF-8 raw literal and gives it out as a
 * single converted string that callers share. The HTML sits in CDATA sections, so an XML parser
 * takes it as character data; outside them, &nbsp; and the valueless noshade would not be well
 * formed. The %[...]% fields pass through here unfilled, %[items]% in the page body and the fields
 * of one item in the item section.
 */
#include "view/builtin_template.h"

#include "content/ansi.h"

namespace orvik {

namespace {

// Written here in UTF-8; every line ends with a line feed, the last one too.
constexpr const char* builtin_template_utf8 = R"TEMPLATE(
<feed>
    <description>
        По умолчанию
    </description>
    <heading>
        <head>
            <![CDATA[
            <head>
                <meta http-equiv="Content-Type" content="text/html; charset=%[feed_charset]%" />
                <title>%[feed_title]%</title>
                <link rel="stylesheet" type="text/css" href="%[feed_style]%" />
            </head>
            ]]>
        </head>
        <body>
            <![CDATA[
            <body>
                <h3 align="center">
                    <a href="%[feed_link]%">%[feed_title]%</a>
                </h3>
                <p align="center">%[feed_description]%</p>
    %[items]%
                <hr width="20%" noshade="" />
            </body>
            ]]>
        </body>
    </heading>
    <item>
        <![CDATA[
            <table width="100%" border="0">
                <tr>
                    <td colspan="2">
                        <h3 align="left"><a name="#item%[counter]%" href="%[link]%">%[title]%</a></h3>
                    </td>
                </tr>
                <tr>
                    <td width="50%"><font size="-1"><i>%[pubDate]%</i></font></td>
                    <td width="50%" align="right"><font size="-1"><em>%[author]%</em></font></td>
                </tr>
                <tr>
                    <td colspan="2"><div align="justify">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%[description]%</div></td>
                </tr>
            </table>
            <p>
                <hr width="90%" noshade />
            </p>
        ]]>
    </item>
</feed>
)TEMPLATE";

} // namespace

// The conversion runs once, on the first call; later calls return the same string. Skipping one
// byte makes the text start directly at the feed element.
const std::string& builtin_template() {
    // The raw literal starts with the line feed after its opening delimiter.
    static const std::string text = ansi(builtin_template_utf8 + 1);
    return text;
}

} // namespace orvik
