// The RTF reader: snippets and the items they give, the forms real writers produce, pictures of every
// kind, the program's own writer read back, and hostile input.
#include "RichPaneFixture.h"
#include "common/QtPrinters.h"
#include "common/RtfFixtures.h"

#include "workspace/editor/RtfReader.h"
#include "workspace/print/RtfWriter.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace panefixture;
using namespace rtffixtures;

namespace {

// One input and the Describe form its items must have; name labels the failure.
struct Snippet {
    const char *name;
    QByteArray rtf;
    QString items;
};

class RtfReaderTest : public ::testing::Test
{
protected:
    TPaneFixture f;
    // Reads with the fixture's style sheet and returns the written form, so each case compares
    // against one string.
    QString read(const QByteArray &rtf) { return Describe(ReadRtf(rtf, f.Styles).Items, f.Styles); }
};

TEST_F(RtfReaderTest, SnippetsGiveTheirItems)
{
    const Snippet snippets[] = {
        {"bits restored at group end", "{\\rtf1 a{\\b b{\\i c}}\\ul d\\ulnone e\\strike f\\strike0 g\\b\\i\\plain h}",
         "|l 'a' b'b' bi'c' u'd' 'e' s'f' 'gh'"},
        {"bits switched off by their 0 form", "{\\rtf1\\b\\i\\ul\\strike all\\b0 x\\i0 y\\ul0 z\\strike0 none}",
         "|l bius'all' ius'x' us'y' s'z' 'none'"},
        {"alignments, kept until \\pard", "{\\rtf1\\pard\\qc c\\par\\qr r\\par\\qj j\\par\\pard l\\par}",
         "|c 'c' |r 'r' |j 'j' |l 'l'"},
        {"a paragraph takes the alignment it has at its end", "{\\rtf1 x\\qc\\par}", "|c 'x'"},
        {"line breaks; an empty line", "{\\rtf1 a\\line b\\line\\par c}", "|l 'a' /'b' /'' |l 'c'"},
        {"page breaks: \\page and \\pagebb", "{\\rtf1 a\\page b\\par\\pard\\pagebb c\\par\\pard d}",
         "|l 'a' |l! 'b' |l! 'c' |l 'd'"},
        {"empty paragraphs are kept", "{\\rtf1 a\\par\\par b\\par}", "|l 'a' |l '' |l 'b'"},
        {"named characters", "{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\tab\\~x\\_y\\-z}",
         QStringLiteral("|l '\u2014\u2013\u2018\u2019\u201C\u201D\u2022\t\u00A0x\u2011yz'")},
        {"escaped braces and backslash", "{\\rtf1 \\{a\\}\\\\}", "|l '{a}\\'"},
        {"\\u under \\uc0, \\uc1, \\uc2; \\'hh counts as one",
         "{\\rtf1\\uc0\\u8217 a\\uc1\\u8217?b\\uc2\\u8217??c\\u8364\\'80\\'80d{\\uc1\\u8364 Xe}\\u8364 ??f}",
         QStringLiteral("|l '\u2019a\u2019b\u2019c\u20ACd\u20ACe\u20ACf'")},
        {"negative \\u (a symbol font's bullet) and surrogate pairs", "{\\rtf1\\uc1\\u-3913?\\u-10179?\\u-8704?}",
         QStringLiteral("|l '\u2022") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("'")},
        {"fallback skipping stops at a group's end", "{\\rtf1\\uc3\\u233{\\b x}y}", QStringLiteral("|l '\u00E9' b'x' 'y'")},
        {"document code page \\ansicpg", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", QStringLiteral("|l '\u041F\u0440\u0438'")},
        {"\\mac", "{\\rtf1\\mac \\'8e\\'a5}", QStringLiteral("|l '\u00E9\u2022'")},
        {"\\pc", "{\\rtf1\\pc \\'82\\'b3}", QStringLiteral("|l '\u00E9\u2502'")},
        {"\\pca", "{\\rtf1\\pca \\'82\\'d5}", QStringLiteral("|l '\u00E9\u0131'")},
        {"raw 8-bit text in the code page", "{\\rtf1\\ansi\\ansicpg1252 caf\xe9}", QStringLiteral("|l 'caf\u00E9'")},
        {"font charsets: Cyrillic, Central European, Greek", CharsetDocument(),
         QStringLiteral("|l '\u041F\u0440\u0438\u0432\u0435\u0442' |l '\u0160al\u00E1t' |l '\u03B1\u03B2\u03B3' |l '\u00E9t\u00E9'")},
        {"a multi-byte code page", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0x}",
         QStringLiteral("|l '\u3042x'")},
        {"skipped destinations",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s1 Heading;}}"
         "{\\info{\\title T}{\\author A}}{\\header H}{\\footer F}{\\headerl L}a{\\ftnsep x}b{\\*\\unknown U}"
         "{\\*\\bkmkstart x}{\\*\\themedata 5045}{\\*\\datastore 0102}{\\*\\latentstyles{\\lsdlockedexcept Normal;}}c}",
         "|l 'abc'"},
        {"\\upr reads only its Unicode part", "{\\rtf1{\\upr{\\ansi a}{\\*\\ud{b\\u8364 ?}}}c}", QStringLiteral("|l 'b\u20ACc'")},
        {"fields keep their result",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt{\\ul link}}} and "
         "{\\field{\\fldinst PAGE}{\\fldrslt 3}}}",
         "|l u'link' ' and 3'"},
        {"a table: every cell's text in reading order",
         "{\\rtf1\\trowd\\cellx100\\cellx200\\pard\\intbl A\\cell\\qc B\\cell\\row\\trowd\\cellx100\\cellx200"
         "\\pard\\intbl C\\cell\\cell\\row\\pard after\\par}",
         "|l 'A' |c 'B' |l 'C' |l 'after'"},
        {"a numbered list keeps its numbers", WordPadDocument(),
         QStringLiteral("|l 'Caf\u00E9 \u20AC5 ' b'bold' ' ' i'italic' |l '1.\tFirst' |l '2.\tSecond' |c 'Centered'")},
        {"a bottom-bordered empty paragraph is a rule", "{\\rtf1 a\\par\\pard\\brdrb\\brdrs\\brdrw15 \\par\\pard b\\par}",
         "|l 'a' |l <hr> |l 'b'"},
        {"only \\shppict's picture, not the \\nonshppict fallback",
         "{\\rtf1{\\*\\shppict{\\pict\\emfblip " + Emf().toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 " +
             Wmf().toHex() + "}}}",
         "|l <metafile>"},
        {"text after the document's group is not read", "{\\rtf1 a}b", "|l 'a'"},
    };
    // A paragraph takes the alignment in force at its \par, not at its start, and only \pard
    // resets it, so a \qc written after 'x' still centres 'x'. A field gives only its \fldrslt
    // text. A table gives each cell as a paragraph in reading order, and an empty cell gives none,
    // as 'C\cell\cell' shows. A bottom-bordered empty paragraph becomes a rule. Text after the
    // outer group's closing brace is not read.
    for (const Snippet &s : snippets)
        EXPECT_EQ(read(s.rtf), s.items) << s.name;
}

// Hidden text, the code page of each font and of Mac documents, groups past the depth cap and
// destinations written after a space: each case once lost or garbled text.
TEST_F(RtfReaderTest, HiddenTextCodePagesDeepGroupsAndSpacedDestinations)
{
    // Fifty levels past RtfMaxGroupDepth wrap the content of the depth-cap cases. The expected
    // text shows that bits, hidden text and ignorable destinations inside such groups still end at
    // their own closing brace.
    const QByteArray deep(RtfMaxGroupDepth + 50, '{'), undeep(RtfMaxGroupDepth + 50, '}');
    struct Case {
        const char *name;
        QByteArray rtf;
        QString items;
        // How many bytes the reader counted as read without a codec for their code page; only the
        // case with such a code page expects any, two for its two escapes.
        qsizetype substituted;
    } cases[] = {
        {"hidden text is left out", "{\\rtf1 Visible {\\v hidden words} end.}", "|l 'Visible  end.'", 0},
        {"\\v0 and \\plain end hidden text", "{\\rtf1 a\\v b\\'e9\\u8364?\\emdash\\v0 c\\v d\\plain e}", "|l 'ace'", 0},
        {"a charset 0 font is windows-1252 in a Japanese document",
         "{\\rtf1\\ansi\\ansicpg932\\deff1{\\fonttbl{\\f0\\fcharset0 Times;}{\\f1\\fcharset128 Mincho;}}"
         "\\f0 \\'93x\\'94\\f1 \\'82\\'a0}",
         QStringLiteral("|l '\u201Cx\u201D\u3042'"), 0},
        {"a font without charset follows the document", "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf}",
         QStringLiteral("|l '\u041F'"), 0},
        {"\\ansicpg10001 (Mac Japanese)", "{\\rtf1\\mac\\ansicpg10001 \\'82\\'a0}", QStringLiteral("|l '\u3042'"), 0},
        {"\\ansicpg10000 (Mac Roman)", "{\\rtf1\\ansi\\ansicpg10000 \\'8e}", QStringLiteral("|l '\u00E9'"), 0},
        {"\\ansicpg10007 (Mac Cyrillic)", "{\\rtf1\\mac\\ansicpg10007 \\'8f}", QStringLiteral("|l '\u041F'"), 0},
        {"Mac charsets of fonts",
         "{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset78 Osaka;}{\\f1\\fcharset89 Charcoal;}{\\f2\\fcharset85 Greek;}}"
         "\\f0 \\'82\\'a0\\f1 \\'8f\\f2 \\'e1}",
         QStringLiteral("|l '\u3042\u041F\u03B1'"), 0},
        {"a Mac code page without a codec is counted",
         "{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset84 Arabic;}}\\f0 ab\\'c7\\'e1}", QStringLiteral("|l 'ab\u00C7\u00E1'"), 2},
        {"an ignorable group past the depth cap", "{\\rtf1 a" + deep + "{\\*\\unknown x}b{\\*\\other{\\y}}c" + undeep + "d}",
         "|l 'abcd'", 0},
        {"hidden text past the depth cap", "{\\rtf1 a" + deep + "{\\v x}b{{\\v y}}c" + undeep + "d}", "|l 'abcd'", 0},
        {"bits past the depth cap end with their group", "{\\rtf1 a" + deep + "{\\b b}c" + undeep + "}", "|l 'a' b'b' 'c'", 0},
        {"a font table after a space",
         "{\\rtf1\\ansicpg1252{ \\fonttbl{\\f0\\fcharset204 Arial;}}{  \\*\\generator Writer;}\\f0 \\'cf}",
         QStringLiteral("|l '\u041F'"), 0},
        {"spaces after a brace are text otherwise", "{\\rtf1 a{ \\b b}{  c}{ }{ \\u8364?}}",
         QStringLiteral("|l 'a ' b'b' '  c  \u20AC'"), 0},
    };
    for (const Case &c : cases) {
        const TRtfReadResult r = ReadRtf(c.rtf, f.Styles);
        EXPECT_EQ(Describe(r.Items, f.Styles), c.items) << c.name;
        EXPECT_EQ(r.Substituted, c.substituted) << c.name;
    }
}

// What other writers put in their RTF and a word processor shows: symbol-font characters, list labels
// given only by \pn, destinations marked without the backslash, nested-table text inside its properties,
// fonts past the depth cap and hidden paragraph marks. Each case once lost or garbled text.
TEST_F(RtfReaderTest, SymbolFontsOldListsLooseDestinationsAndHiddenMarksReadAsShown)
{
    // Fonts shared by the cases. f1 and f2 are charset 2, while f6, f8 and f9 declare charset 0
    // but carry a symbol font's name, so the expected text relies on the name as well as the
    // charset. f6 also puts a panose group before its name. f10 sets charset 204 for the depth-cap
    // case.
    const QByteArray fonts = "{\\fonttbl{\\f0\\froman Times;}{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fnil\\fcharset2 "
                             "Wingdings;}{\\f6\\fcharset0\\fprq2{\\*\\panose 05050102010706020507}Symbol;}"
                             "{\\f8\\fnil\\fcharset0 Symbol;}{\\f9\\fnil\\fcharset0 Wingdings;}{\\f10\\fcharset204 Arial;}}";
    const QByteArray deep(RtfMaxGroupDepth + 20, '{'), undeep(RtfMaxGroupDepth + 20, '}');
    const Snippet cases[] = {
        // Symbol and Wingdings characters, as glyph bytes and as private-use characters.
        {"list labels: private-use bullets in the associated font, and with no font at all",
         "{\\rtf1" + fonts + "{\\listtext\\pard\\plain \\rtlch\\af8 \\ltrch \\u61623\\'3f\\tab}Apples\\par"
                             "{\\listtext\\pard\\plain \\rtlch\\af9 \\ltrch \\u61607\\'3f\\tab}Pears\\par"
                             "{\\listtext\\pard\\plain \\u61623\\'3f\\tab}Plums\\par"
                             "{\\listtext\\pard\\plain \\u61656\\'3f\\tab}Figs\\par}",
         QStringLiteral("|l '\u2022\tApples' |l '\u25AA\tPears' |l '\u2022\tPlums' |l '\u27A2\tFigs'")},
        {"Symbol letters and signs, 8-bit and private-use",
         "{\\rtf1" + fonts + "{\\f1 a}-D-Glucosidase {\\f1 \\'b3\\'b9\\'a5\\'b1W} "
                             "{\\hich\\af6\\loch\\f6\\loch\\u61537\\'3f\\u61538\\'3f\\u61543\\'3f\\u61549\\'3f}}",
         QStringLiteral("|l '\u03B1-D-Glucosidase \u2265\u2260\u221E\u00B1\u03A9 \u03B1\u03B2\u03B3\u03BC'")},
        {"Wingdings bullets and marks", "{\\rtf1" + fonts + "\\f2 \\'a7\\'d8\\'fc\\'76\\'6c\\'6e\\'71}",
         QStringLiteral("|l '\u25AA\u27A2\u2713\u2756\u25CF\u25A0\u2751'")},
        {"Zapf Dingbats as glyph bytes, private-use characters and list labels, by any of its names",
         "{\\rtf1{\\fonttbl{\\f3\\fnil\\fcharset2 Zapf Dingbats;}{\\f4\\fnil\\fcharset0 ZapfDingbats;}"
         "{\\f5\\fnil ITC Zapf Dingbats;}}{\\f3 \\'6c\\'6e\\'75\\'a8\\'33\\'d5\\'ac} {\\f4\\u61548\\'3f\\u61610\\'3f}\\par"
         "{\\listtext\\f5 \\'a7\\tab}Listed\\par\\pard{\\*\\pn\\pnlvlblt\\pnf4{\\pntxtb\\'6e}}Made\\par}",
         QStringLiteral("|l '\u25CF\u25A0\u25C6\u2663\u2713\u2192\u2460 \u25CF\u2665' |l '\u2767\tListed' "
                        "|l '\u25A0\tMade'")},
        // Old-style list labels that only \pn describes.
        {"\\pn bullets without \\pntext",
         "{\\rtf1" + fonts + "\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li360 Apples\\par"
                             "\\pard{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'a7}}Pears\\par}",
         QStringLiteral("|l '\u2022\tApples' |l '\u25AA\tPears'")},
        {"\\pn numbers count on through the list and start again after it",
         "{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}One\\par\\pard{\\*\\pn\\pnlvlbody\\pndec"
         "\\pnstart1{\\pntxta .}}Two\\par\\pard Plain\\par\\pard{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart3{\\pntxtb (}"
         "{\\pntxta )}}c\\par\\pard Plain\\par\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart4{\\pntxta .}}Four\\par}",
         "|l '1.\tOne' |l '2.\tTwo' |l 'Plain' |l '(c)\tc' |l 'Plain' |l 'IV.\tFour'"},
        {"\\pntext given: it stands, nothing is added",
         "{\\rtf1" + fonts + "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}Item\\par"
                             "{\\listtext\\f1 \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}Next\\par}",
         QStringLiteral("|l '\u2022\tItem' |l '\u2022\tNext'")},
        // Destinations written without their backslash before the star.
        {"{*\\themedata}, {*\\generator} and the like show nothing",
         "{\\rtf1 Text{*\\themedata 504b030414000600}{*\\generator Riched20 10.0.19041;}{ *\\datastore 0102}"
         "{*\\colorschememapping 3c3f}{*\\latentstyles{\\lsdlockedexcept Normal;}} ends{*a star}}",
         "|l 'Text ends*a star'"},
        {"text inside \\nesttableprops",
         "{\\rtf1\\trowd\\cellx100\\pard\\intbl A\\cell{\\*\\nesttableprops\\trowd\\cellx50 Smith\\nestcell Jones"
         "\\nestcell\\nestrow}B\\cell\\row}",
         "|l 'A' |l 'Smith' |l 'Jones' |l 'B'"},
        // A font or \uc set inside a group past the depth cap ends with that group.
        {"fonts and \\uc past the depth cap",
         "{\\rtf1" + fonts + "\\f0 a" + deep + "{\\f10 \\'cf}caf\\'e9 {\\uc0\\u8220 x}\\u8221?{{\\f10}}\\'e9" + undeep +
             "\\'e9}",
         QStringLiteral("|l 'a\u041Fcaf\u00E9 \u201Cx\u201D\u00E9\u00E9'")},
        // A paragraph mark in hidden text joins the paragraphs.
        {"a hidden paragraph mark", "{\\rtf1 One{\\v hidden\\par more}\\par Two\\par Three\\v\\par\\v0  joined\\par}",
         "|l 'One' |l 'Two' |l 'Three joined'"},
    };
    // \pn lists count on: 'One' is 1. and 'Two' 2. A plain paragraph ends the list, and the next
    // \pn list starts from its own \pnstart, 3 in lower-case letters giving '(c)' and 4 in
    // upper-case Roman giving 'IV.'. A \par inside hidden text joins paragraphs, so a \v before
    // the \par after 'Three' makes ' joined' continue 'Three'.
    for (const Snippet &s : cases)
        EXPECT_EQ(read(s.rtf), s.items) << s.name;
}

// What Word writes and a reader of the document sees with its changes accepted: font tables with a panose
// group before each name, destinations written with a loose star, tracked deletions beside their
// insertions, footnotes and endnotes (kept, numbered, after the text), and list labels given twice or as a
// middle dot. Each case once lost or garbled text.
TEST_F(RtfReaderTest, WordFontTablesTrackedChangesAndNotesReadAsAccepted)
{
    // Text under \deleted is dropped, as when changes are accepted. A deleted paragraph mark joins
    // 'One' with ' joined', and \plain ends a deletion. Notes move after the text and are numbered
    // in the form the document asks for: \ftnnauc with \ftnstart3 gives the third upper-case
    // letter, '[C]', while the \ftnalt note under \aftnnar counts from 1. A note that carries its
    // writer's own mark, such as '*', keeps that mark and takes no number.
    const Snippet cases[] = {
        {"Word 97: symbol fonts named after their panose group, changes accepted, notes after the text",
         Word97Document(),
         QStringLiteral("|l 'Enzyme \u03B1-D-Glucosidase and \u03B2 \u03B3.' |l '\u2022\tMilk' |l '\u25AA\tEggs' "
                        "|l '\u27A2\tBread' |l '\u2022\tUnicode bullet' |l 'a stays a letter' "
                        "|l '(Revised September 28, 1999)' |l 'There is a footnote here.[1] And an endnote.[i]' "
                        "|l 'Last line.' |l '[1] Told by my aunt.' |l '[i] From the parish book.'")},
        {"the names \\*\\fname and \\*\\fontemb give are not the font's",
         "{\\rtf1{\\fonttbl{\\f1\\fcharset2{\\*\\fname Arial;}{\\*\\fontemb\\fttruetype 0102}Wingdings;}"
         "{\\f2\\fcharset0{\\*\\fname Symbol;}Arial;}}\\f1 \\'a7\\f2 a}",
         QStringLiteral("|l '\u25AAa'")},
        {"loose-star destinations, known or not, show nothing; a loose star before text is text",
         "{\\rtf1 Text{*\\wgrffmtfilter 2450}{*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}"
         "{*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}{*\\unknownword 12}"
         "{\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}} ends{*a star}}",
         "|l 'Text ends*a star'"},
        {"a deleted paragraph mark joins its paragraphs; \\plain ends a deletion",
         "{\\rtf1 One{\\deleted  gone\\par} joined\\par Two\\deleted  x\\plain  kept\\par}", "|l 'One joined' |l 'Two kept'"},
        {"a note in deleted or hidden text goes with it",
         "{\\rtf1 Kept.{\\deleted\\chftn{\\footnote\\chftn  Deleted note.}}{\\v{\\footnote Hidden note.}}\\par}",
         "|l 'Kept.'"},
        {"LibreOffice's starred notes, numbered as the document says, and a note with the writer's own mark",
         "{\\rtf1\\ftnnauc\\aftnnar\\ftnstart3 Said.{\\super \\chftn{\\*\\footnote \\chftn\\pard\\plain{ }{Note "
         "text.}\\par{Second paragraph.}}}\\par Then*{\\footnote {\\super *} Own mark.} and{\\super\\chftn}"
         "{\\footnote\\ftnalt\\chftn  End.}\\par}",
         "|l 'Said.[C]' |l 'Then* and[1]' |l '[C] Note text.' |l 'Second paragraph.' |l '* Own mark.' |l '[1] End.'"},
        {"a note with the writer's own mark takes no number",
         "{\\rtf1 A{\\super *}{\\footnote {\\super *} Starred.} B{\\super\\chftn}{\\footnote {\\super\\chftn} Numbered.}\\par}",
         "|l 'A* B[1]' |l '* Starred.' |l '[1] Numbered.'"},
        {"a text box's text: Word's shape, and LibreOffice's frame in a field",
         "{\\rtf1 Before{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt Words in the box.\\par}}"
         "{\\shprslt{\\*\\do\\dobxcolumn{\\dptxbx{\\dptxbxtext Words in the box.\\par}}}}}\\par After\\par "
         "Frame:{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft3401{\\sp{\\sn wzName}{\\sv Frame1}}"
         "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip 89504e47}}}{\\shptxt\\pard\\qc{In the \\b frame}\\par \\pard}}}}} end\\par}",
         "|l 'Before' |l 'Words in the box.' |l 'After' |l 'Frame: end' |c 'In the ' b'frame'"},
        {"a text box anchored inside a paragraph follows it, and the paragraph stays whole",
         "{\\rtf1\\pard\\qr Before {\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard Box line one\\par "
         "\\pard\\qc Box {\\i line} two\\par}}}after.\\par Next{\\shp{\\*\\shpinst{\\shptxt Second box}}}\\par "
         "\\pard{\\shp{\\*\\shpinst{\\shptxt Alone\\par}}}\\par\\par Last\\par}",
         "|r 'Before after.' |l 'Box line one' |c 'Box ' i'line' ' two' |r 'Next' |r 'Second box' |l 'Alone' |l '' "
         "|l 'Last'"},
        {"a label given by \\pn and again by \\pntext after it is one label",
         "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}{\\pntext\\f1\\'b7\\tab}"
         "Item\\par\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}{\\pntext 1.\\tab}One\\par}",
         QStringLiteral("|l '\u2022\tItem' |l '1.\tOne'")},
        {"a middle dot alone in a label is a bullet; in text it is a middle dot",
         "{\\rtf1{\\pntext \\'b7\\tab}Dot\\par{\\listtext\\pard\\plain \\'b7\\tab}Listed\\par"
         "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Made\\par\\pard a\\'b7b\\par}",
         QStringLiteral("|l '\u2022\tDot' |l '\u2022\tListed' |l '\u2022\tMade' |l 'a\u00B7b'")},
    };
    // A text box's text becomes paragraphs placed after the paragraph it is anchored in. That
    // paragraph stays whole, so 'Before ' and 'after.' join around the box. The \shprslt copy of
    // the same box text is not read a second time. A \*\fname or \*\fontemb group inside a font
    // entry does not rename the font.
    for (const Snippet &s : cases)
        EXPECT_EQ(read(s.rtf), s.items) << s.name;
}

// What Word 6 and 95, LibreOffice and Word write and a word processor shows: the text boxes of old drawing
// objects, a text box inside a text box, labels of lists that only the list table describes, and the
// dingbats of Monotype Sorts. Each case once lost or garbled text.
TEST_F(RtfReaderTest, OldAndNestedTextBoxesListTableLabelsAndMonotypeSorts)
{
    // Four lists reached through \ls1 to \ls4. The first counts with '1.' and 'a)'. The second
    // gives bullets at three levels and is started at 5 by its override. The third starts at 3 in
    // lower-case Roman, and its levels differ in what follows the label. The fourth has no label.
    const QByteArray listTable =
        "{\\fonttbl{\\f0 Times;}{\\f1\\fcharset2 Symbol;}{\\f2 Courier New;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'01);}"
        "{\\levelnumbers\\'01;}\\fi-360\\li1440}{\\listname ;}\\listid10}\n"
        "{\\list\\listtemplateid2\\listhybrid{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\leveltemplateid67698689"
        "\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}"
        "\\f2\\fi-360\\li1440}{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9702 ?;}{\\levelnumbers;}}\\listid20}\n"
        "{\\list{\\listlevel\\levelnfc2\\levelstartat3\\levelfollow1{\\leveltext\\'02\\'00.;}}{\\listlevel\\levelnfc0"
        "\\levelfollow2{\\leveltext\\'04\\'00.\\'01.;}}\\listid30}{\\list{\\listlevel\\levelnfc255\\levelfollow0"
        "{\\leveltext\\'00;}}\\listid40}}\n"
        "{\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}{\\listoverride\\listid20"
        "\\listoverridecount0{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}{\\listoverride\\listid30\\ls3}"
        "{\\listoverride\\listid40\\ls4}}\n";
    // Numbering counts on through a list even past a paragraph outside it, so 'Garden' is '2.'
    // after 'Between'. A lower level starts again under each higher item, so 'Shed' is 'a)' again.
    // Each level below the first adds a tab before the label. What follows a label comes from
    // \levelfollow: a tab in the first list, a space in 'iii. Three' and nothing in 'iii.1.Sub'.
    // \ls9 names no list and gets no label.
    const Snippet cases[] = {
        {"a Word 6 and 95 drawing object's text box follows its paragraph",
         "{\\rtf1 Anchor {\\*\\do\\dobxcolumn\\dobypara\\dodhgt8192\\dptxbx\\dptxlrtb{\\dptxbxtext\\pard\\plain Old box "
         "{\\b text}\\par}\\dpx0\\dpy0\\dpxsize2000\\dpysize1000\\dpfillfgcr255}here.\\par After{\\do\\dobxpage"
         "{\\dptxbx{\\dptxbxtext Second box}}}\\par}",
         "|l 'Anchor here.' |l 'Old box ' b'text' |l 'After' |l 'Second box'"},
        {"a text box inside a text box follows the box's paragraph",
         "{\\rtf1 Anchor{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard outer "
         "{\\shp{\\*\\shpinst{\\shptxt InnerBox\\par}}}box\\par second line\\par}}} end\\par"
         "{\\shp{\\*\\shpinst{\\shptxt{\\shp{\\*\\shpinst{\\shptxt Only inner}}}}}}Last\\par}",
         "|l 'Anchor end' |l 'outer box' |l 'InnerBox' |l 'second line' |l 'Last' |l 'Only inner'"},
        {"labels only the list table describes, counted on through each list, with a tab a level",
         "{\\rtf1" + listTable +
             "\\pard\\ls1 My house\\par\\pard\\ls1\\ilvl1 My room\\par\\ls1\\ilvl1 Kitchen\\par\\pard Between\\par"
             "\\pard\\ls1\\ilvl0 Garden\\par\\pard\\ls1\\ilvl1 Shed\\par\\pard\\ls2 Top bullet\\par\\pard\\ls2\\ilvl1 "
             "Word's o\\par\\pard\\ls2\\ilvl2 White bullet\\par\\pard\\ls3 Three\\par\\pard\\ls3\\ilvl1 Sub\\par"
             "\\pard\\ls4 No label\\par\\pard\\ls9 Unknown list\\par\\pard End\\par}",
         QStringLiteral("|l '1.\tMy house' |l '\ta)\tMy room' |l '\tb)\tKitchen' |l 'Between' |l '2.\tGarden' "
                        "|l '\ta)\tShed' |l '\u2022\tTop bullet' |l '\to\tWord's o' |l '\t\t\u25E6\tWhite bullet' "
                        "|l 'iii. Three' |l '\tiii.1.Sub' |l 'No label' |l 'Unknown list' |l 'End'")},
        {"the writer's own label stands; a label made from \\pn is not made again",
         "{\\rtf1" + listTable +
             "{\\listtext\\pard\\plain 7.\\tab}\\pard\\ls1 Given\\par\\pard\\ls1{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Made\\par}",
         QStringLiteral("|l '7.\tGiven' |l '\u2022\tMade'")},
        {"Monotype Sorts is Zapf Dingbats' layout",
         "{\\rtf1{\\fonttbl{\\f1\\fnil\\fcharset2 Monotype Sorts;}{\\f2\\fnil MonotypeSorts;}}{\\f1 \\'6c\\'6e\\'75\\'a8}"
         "{\\f2\\u61548\\'3f}\\par{\\listtext\\f1 \\'a7\\tab}Listed\\par}",
         QStringLiteral("|l '\u25CF\u25A0\u25C6\u2663\u25CF' |l '\u2767\tListed'")},
    };
    // The old drawing object's box, a box inside a box and the labels all follow the anchoring
    // paragraph. A box whose only text is an inner box gives just the inner text.
    for (const Snippet &s : cases)
        EXPECT_EQ(read(s.rtf), s.items) << s.name;
}

// Nested lists as LibreOffice writes them for a Word document (the label first, then the level) and as
// Word writes them (the level after the label group): each level below the first is a tab before the
// label, as a web page's nested lists are.
TEST_F(RtfReaderTest, NestedListLevelsKeepTheirIndentAsTabs)
{
    // One input writes the label group before \ilvl and the other after it, and in both orders the
    // expected text puts one tab before a second-level label and two before a third. A label's own
    // leading space, as in ' 1.', is kept.
    const Snippet cases[] = {
        {"LibreOffice",
         "{\\rtf1{\\fonttbl{\\f7\\fnil\\fcharset0 OpenSymbol;}{\\f8\\fnil\\fcharset0 Symbol;}}\n"
         "\\pard\\plain Rooms\\par\n"
         "\\pard\\plain{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls1 \\li720\\ri0\\lin720\\rin0\\fi-360\\ql My house\\par\n"
         "\\pard\\plain{\\listtext\\pard\\plain  a)\\tab}\\ilvl1\\ls1 \\li1440\\ri0\\lin1440\\rin0\\fi-360\\ql My room\\par\n"
         "\\pard\\plain{\\listtext\\pard\\plain  2.\\tab}\\ilvl0\\ls1 \\li720\\ri0\\lin720\\rin0\\fi-360\\ql Garden\\par\n"
         "\\pard\\plain{\\listtext\\pard\\plain \\rtlch\\af8 \\ltrch \\u61623\\'3f\\tab}\\ilvl0\\ls2 \\li720\\fi-360 Top "
         "bullet\\par\n"
         "\\pard\\plain{\\listtext\\pard\\plain \\rtlch\\af7 \\ltrch \\u9702\\'3f\\tab}\\ilvl1\\ls2 \\li1440\\fi-360 Sub "
         "bullet\\par\n"
         "\\pard\\plain{\\listtext\\pard\\plain \\rtlch\\af7 \\ltrch \\u9642\\'3f\\tab}\\ilvl2\\ls2 \\li2160\\fi-360 "
         "{\\b Third}\\par\n"
         "\\pard\\plain End\\par}",
         QStringLiteral("|l 'Rooms' |l ' 1.\tMy house' |l '\t a)\tMy room' |l ' 2.\tGarden' |l '\u2022\tTop bullet' "
                        "|l '\t\u25E6\tSub bullet' |l '\t\t\u25AA\t' b'Third' |l 'End'")},
        {"Word",
         "{\\rtf1{\\fonttbl{\\f3\\fcharset2 Symbol;}}{\\listtext\\pard\\plain\\f3 \\'b7\\tab}\\pard\\plain\\fi-360\\li720"
         "\\ls1 Outer\\par{\\listtext\\pard\\plain\\f3 \\'b7\\tab}\\pard\\plain\\fi-360\\li1440\\ls1\\ilvl1 Inner\\par"
         "\\pard Plain\\par}",
         QStringLiteral("|l '\u2022\tOuter' |l '\t\u2022\tInner' |l 'Plain'")},
    };
    for (const Snippet &s : cases)
        EXPECT_EQ(read(s.rtf), s.items) << s.name;
}

TEST_F(RtfReaderTest, WritersOwnFormsKeepTheirContent)
{
    // Each writer's document must be taken as RTF and give its text, bits, alignments, line break,
    // table cells, the page break before 'Signed' and its picture.
    const Snippet documents[] = {
        {"Word", WordDocument(),
         QStringLiteral("|c b'My first ' bi'summer' |j 'We went to the lake \u2013 it was \u201Cwonderful\u201D.' "
                        "/'Next line with ' u'underline' ' and ' s'struck' '.' |l u'a link' |l '\u2022\tSwimming' "
                        "|l <jpeg 8x6> |l 'Year' |l 'Place' |l '1962' |l 'Lakeside' |r! 'Signed'")},
        {"LibreOffice", LibreOfficeDocument(), QStringLiteral("|r b'Right ' '\u201Cquoted\u201D' |l <bitmap>")},
        {"TextEdit", TextEditDocument(),
         QStringLiteral("|l 'It\u2019s ' b'mine' |l 'next line") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("'")},
    };
    for (const Snippet &d : documents) {
        const TRtfReadResult r = ReadRtf(d.rtf, f.Styles);
        EXPECT_TRUE(r.IsRtf) << d.name;
        EXPECT_EQ(Describe(r.Items, f.Styles), d.items) << d.name;
    }
}

TEST_F(RtfReaderTest, PicturesOfEveryKind)
{
    const QByteArray jpeg = Jpeg(16, 12), png = Png(10, 8), dib = Dib(6, 4), emf = Emf(), wmf = Wmf();
    // Display sizes derive from the RTF. Goal sizes are in twips at 15 to the pixel, so 480 × 360
    // gives 32 × 24. \picscalex200 and \picscaley50 turn 16 × 12 into 32 × 6. An EMF's \picw2000
    // \pich1000 are hundredths of a millimetre: 20 mm × 10 mm at 96 pixels to the inch is 75.6 ×
    // 37.8, shown as 75 × 37.
    struct Case {
        const char *name;
        QByteArray rtf;
        QString type;
        QByteArray data; // expected bytes; empty: only checked to be a readable BMP
        QSize shown;     // display size; 0x0 = the picture's own
        QSize image;     // the image shown
    } cases[] = {
        {"JPEG, own size", "{\\rtf1{\\pict\\jpegblip\\picw16\\pich12 " + jpeg.toHex() + "}}", "jpeg", jpeg, {0, 0}, {16, 12}},
        {"JPEG with goal size", "{\\rtf1{\\pict\\jpegblip\\picwgoal480\\pichgoal360 " + jpeg.toHex() + "}}", "jpeg", jpeg,
         {32, 24}, {16, 12}},
        {"JPEG scaled", "{\\rtf1{\\pict\\jpegblip\\picscalex200\\picscaley50 " + jpeg.toHex() + "}}", "jpeg", jpeg,
         {32, 6}, {16, 12}},
        {"JPEG as \\bin", "{\\rtf1{\\pict\\jpegblip\\bin" + QByteArray::number(jpeg.size()) + " " + jpeg + "}}", "jpeg",
         jpeg, {0, 0}, {16, 12}},
        {"PNG", "{\\rtf1{\\pict\\pngblip " + png.toHex() + "}}", "bitmap", png, {0, 0}, {10, 8}},
        {"DIB", "{\\rtf1{\\pict\\dibitmap0\\picw6\\pich4 " + dib.toHex() + "}}", "bitmap", {}, {0, 0}, {6, 4}},
        {"device-dependent bitmap", "{\\rtf1{\\pict\\wbitmap0\\picw8\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2 f0000f00}}",
         "bitmap", {}, {0, 0}, {8, 2}},
        {"EMF: its frame in hundredths of a millimetre", "{\\rtf1{\\pict\\emfblip\\picw2000\\pich1000 " + emf.toHex() + "}}",
         "metafile", emf, {75, 37}, {}},
        {"WMF with goal size", "{\\rtf1{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal1500\\pichgoal750 " + wmf.toHex() + "}}",
         "metafile", wmf, {100, 50}, {}},
    };
    for (const Case &c : cases) {
        const TRtfReadResult r = ReadRtf(c.rtf, f.Styles);
        ASSERT_EQ(r.Items.size(), 1) << c.name;
        const TWFPaneItem &item = r.Items.front();
        EXPECT_EQ(item.Kind, TWFItemKind::Picture) << c.name;
        EXPECT_EQ(item.Picture.Type, c.type) << c.name;
        // DIB and device-dependent bitmaps are converted, so instead of comparing their bytes the
        // test checks that they read as a BMP of the expected size. Every other kind keeps its
        // bytes exactly.
        if (!c.data.isEmpty()) {
            EXPECT_EQ(item.Picture.Data, c.data) << c.name; // byte for byte
        } else {
            EXPECT_EQ(QImage::fromData(item.Picture.Data, "BMP").size(), c.image) << c.name;
        }
        EXPECT_EQ(QSize(item.Width, item.Height), c.shown) << c.name;
        // A default QSize is invalid (-1 × -1), while a null QImage reports 0 × 0. So the metafile
        // cases, which get no decoded image, expect 0 × 0.
        EXPECT_EQ(item.Picture.Image.size(), c.image.isValid() ? c.image : QSize(0, 0)) << c.name;
        // Complete is set only when each picture was read to its end.
        EXPECT_TRUE(r.Complete) << c.name;
    }
}

TEST_F(RtfReaderTest, OwnWriterReadBackGivesTheSameItems)
{
    QList<TWFPaneItem> items;
    // Each run gets the paragraph style the sheet keeps for the given alignment.
    auto text = [&](const QString &t, int style, TWFLineMark mark, Qt::Alignment a = Qt::AlignLeft) {
        TWFPaneItem item;
        item.Text = t;
        item.TextStyle = style;
        item.LineMark = mark;
        item.ParaStyle = f.Styles.FindParaStyle(a);
        items.append(item);
    };
    // Every combination of the four bits, in every alignment, with a line break.
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // Sixteen styles. style % 4 == 0 starts a paragraph, so there are four paragraphs of four runs
    // each, aligned by style / 4 as left, centre, right and justify. Every run carries é and € to
    // test non-ASCII text.
    for (int style = 0; style < 16; ++style)
        text(QStringLiteral("run %1 \u00E9\u20AC ").arg(style), style, style % 4 == 0 ? TWFLineMark::NewParagraph : TWFLineMark::SameLine,
             aligns[style / 4]);
    // Continues the last, justified paragraph after a line break.
    text(QStringLiteral("after a break"), 0, TWFLineMark::NewLine, aligns[3]);
    TWFPaneItem rule;
    rule.Kind = TWFItemKind::Rule;
    rule.PageBreakBefore = true;
    rule.ParaStyle = f.Styles.FindParaStyle(Qt::AlignLeft);
    items.append(rule);
    // An empty paragraph must come back as an item of its own.
    text(QStringLiteral(""), 0, TWFLineMark::NewParagraph);
    // Type, bytes, decoded image and display size. The bitmap's 0 × 0 means it shows at its own
    // size, and the metafile has no decoded image.
    const std::tuple<const char *, QByteArray, QImage, int, int> pictures[] = {
        {"jpeg", Jpeg(16, 12), TestImage(16, 12), 40, 30},
        {"bitmap", Png(10, 8), TestImage(10, 8), 0, 0},
        {"metafile", Emf(), QImage(), 120, 60},
    };
    for (const auto &[type, data, image, w, h] : pictures) {
        TWFPaneItem p;
        p.Kind = TWFItemKind::Picture;
        p.LineMark = TWFLineMark::NewParagraph;
        p.PageBreakBefore = std::strcmp(type, "jpeg") == 0;
        p.ParaStyle = f.Styles.FindParaStyle(Qt::AlignHCenter);
        p.Picture.Type = QString::fromLatin1(type);
        p.Picture.Data = data;
        p.Picture.Image = image;
        p.Width = w;
        p.Height = h;
        items.append(p);
    }
    for (const TWFPaneItem &item : items)
        f.Pane->appendItem(item);
    f.Pane->format();
    // The comparison uses what the pane gives back after format, not the input list, so only the
    // write-and-read round trip is under test.
    const QList<TWFPaneItem> written = f.Pane->items();

    const TRtfReadResult back = ReadRtf(RtfOf(f.Document, f.Styles), f.Styles);
    EXPECT_TRUE(back.Complete);
    EXPECT_EQ(Describe(back.Items, f.Styles), Describe(written, f.Styles));
    // Stops before indexing when the counts differ.
    ASSERT_EQ(back.Items.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        EXPECT_EQ(back.Items[i].TextStyle, written[i].TextStyle) << i;
        EXPECT_EQ(back.Items[i].ParaStyle, written[i].ParaStyle) << i;
        EXPECT_EQ(back.Items[i].Picture.Data, written[i].Picture.Data) << i;
    }
}

TEST_F(RtfReaderTest, HostileInputIsBounded)
{
    QByteArray random(200000, '\0');
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator gen(20);
    for (char &c : random)
        c = char(gen.bounded(256));
    // The same bytes behind an RTF header, so they reach the parser instead of being rejected.
    QByteArray randomRtf = "{\\rtf1" + random;
    QByteArray placeholders;
    // Sixty level placeholders in one label text, so each of the 20,000 list paragraphs would
    // carry a long label.
    for (int k = 0; k < 60; ++k)
        placeholders += "\\'00";
    QByteArray boxes;
    // Two hundred boxes that never close, each inside the one before, each holding its own number
    // as text.
    for (int k = 0; k < 200; ++k)
        boxes += "{\\shp{\\*\\shpinst{\\shptxt " + QByteArray::number(k) + "\\par ";
    struct Case {
        const char *name;
        QByteArray rtf;
        bool isRtf;
        QString startsWith; // of the items' written form
    } cases[] = {
        {"100,000 nested groups", "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}", true, "|l 'abc'"},
        {"100,000 groups never closed", "{\\rtf1 a" + QByteArray(100000, '{') + "b", true, "|l 'ab'"},
        {"\\bin2000000000", "{\\rtf1 a{\\pict\\jpegblip\\bin2000000000 xyz}}", true, "|l 'a'"},
        {"\\u-70000", "{\\rtf1 a\\u-70000 ?b}", true, QStringLiteral("|l 'a\uFFFDb'")},
        {"\\uc99999", "{\\rtf1\\uc99999\\u8364 abcdefghijklmnopqrstuvwxyz0123456789}", true,
         QStringLiteral("|l '\u20ACqrst")},
        {"a 40-digit parameter", "{\\rtf1\\fs1234567890123456789012345678901234567890 x\\picw-1234567890123456789012345678901234567890 y}",
         true, "|l 'xy'"},
        {"an unterminated picture", "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a", true, "|l 'a'"},
        {"a 10,000-letter control word", "{\\rtf1 a\\" + QByteArray(10000, 'q') + "7 b}", true, "|l 'ab'"},
        {"a long list label on 20,000 paragraph marks",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'3c" + placeholders +
             ";}}\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl8 a" +
             QByteArray(100000, 'x') + "\\par " + QByteArray("\\par ").repeated(20000) + "}",
         true, "|l '\t\t\t\t\t\t\t\t1111111111"},
        {"200 text boxes, each inside the one before", "{\\rtf1 a" + boxes + "}", true, "|l 'a' |l '0' |l '1' |l '2'"},
        {"random bytes", random, false, ""},
        {"random bytes after the header", randomRtf, true, ""},
        {"control characters and non-characters", "{\\rtf1 a\\u0?b\\u7?c\\'01d\\u65534?\\u65532?e\x01}", true, "|l 'abcde'"},
    };
    for (const Case &c : cases) {
        QElapsedTimer t;
        t.start();
        const TRtfReadResult r = ReadRtf(c.rtf, f.Styles);
        EXPECT_EQ(r.IsRtf, c.isRtf) << c.name;
        // An empty startsWith checks nothing about the items. On failure the message shows the
        // first 200 characters read.
        EXPECT_TRUE(c.startsWith.isEmpty() || Describe(r.Items, f.Styles).startsWith(c.startsWith)) << c.name << ": " << Describe(r.Items, f.Styles).left(200).toStdString();
        // No input yields more than it holds: memory stays in proportion to the file.
        qint64 held = 0;
        for (const TWFPaneItem &item : r.Items)
            held += item.Text.size() + item.Picture.Data.size();
        EXPECT_LE(held, c.rtf.size()) << c.name;
        // The number of items cannot exceed the input's byte count either.
        EXPECT_LE(r.Items.size(), c.rtf.size()) << c.name;
    }
    // An unterminated picture group leaves the read incomplete, even though the text before it is
    // kept.
    EXPECT_FALSE(ReadRtf("{\\rtf1 a{\\pict\\pngblip 89504e47", f.Styles).Complete);
}

} // namespace
