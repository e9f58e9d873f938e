#pragma once
// The one XML layer of the program, shared by saved views, topic documents and event packs.
//
// Documents on disk are 8-bit windows-1252 text declared as such. pugixml has no windows-1252, so
// loading transcodes to UTF-8 before parsing and saving writes UTF-8 and transcodes it back, writing every
// character that windows-1252 cannot hold as a character reference (&#xNNNN;, one reference per code point,
// also above U+FFFF). Characters XML 1.0 forbids are dropped on the way out, so whatever a user typed can
// always be read back. Whitespace-only text is kept: a run of blanks between two styled runs is content.
//
// Input is untrusted (backups, packs, imports): the size of a document and the nesting depth of its
// elements are capped, and a document that breaks a cap is refused like one that does not parse.

#include "store/Errors.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// Raised when a document cannot be read (not well-formed, too large or nested too deep) or written.
class EXmlError : public EWFError
{
public:
    using EWFError::EWFError;
};

// Caps for untrusted documents. XmlMaxDepth binds the writer too (XmlSave), so the program never writes
// a document it cannot read back; the root element is at depth 1.
inline constexpr qint64 XmlMaxDocumentBytes = 512LL * 1024 * 1024;
inline constexpr int XmlMaxDepth = 256;

// Parses Bytes into Doc (emptied first). Windows-1252 is assumed unless the document says it is UTF-8 (by
// a byte-order mark or its declaration) or, having no encoding in its declaration, is valid UTF-8; UTF-16
// with a byte-order mark is read too. An empty input gives an empty document (no root).
// Throws EXmlError with the parser's message when the document cannot be read.
void XmlLoad(pugi::xml_document &Doc, const QByteArray &Bytes);

// Writes Doc as windows-1252 with the declaration version "1.0" and encoding "windows-1252". Any declaration
// node already in Doc is left out so exactly one is written. No indentation is added: white space in a
// document is content. Throws EXmlError, writing nothing, for what XmlLoad would refuse: elements nested
// deeper than XmlMaxDepth, or an element or attribute name that is not a plain ASCII XML name.
QByteArray XmlSave(const pugi::xml_document &Doc);

// Text conversion between QString and the UTF-8 held by pugixml. XmlUtf8 drops the characters XML 1.0 cannot
// carry (controls other than tab, LF and CR; U+FFFE, U+FFFF; unpaired surrogates). XmlToQString reads the
// stored UTF-8 leniently: a surrogate pair that an older writer stored as two references comes back as the
// one character it stood for.
std::string XmlUtf8(const QString &Text);
QString XmlToQString(const char *Utf8);

// The element's own text: its direct text and CDATA children joined, never the text of child elements.
// In an element that also has child elements, pieces of white space holding a line end are indentation
// and are skipped.
QString XmlElementText(const pugi::xml_node &Element);

// Sets an element's own text (replacing any text children); an empty text adds no text node.
void XmlSetElementText(pugi::xml_node Element, const QString &Text);

// ASCII case-insensitive comparison of an XML name.
// Names and attribute values compared without regard to the case of A-Z.
bool XmlEqualsNoCase(const char *a, const char *b);
bool XmlNameIs(const pugi::xml_node &Node, const char *Name);

// The first element named Name (case-insensitive) below Parent, depth-first in document order (an element
// before its descendants); Parent itself is not a candidate. Null when there is none.
pugi::xml_node XmlFindFirst(const pugi::xml_node &Parent, const char *Name);

// The first direct child element named Name, case-insensitive. Null when there is none.
pugi::xml_node XmlChildNoCase(const pugi::xml_node &Parent, const char *Name);

// The document's root element (the first element child of the document); null when there is none.
pugi::xml_node XmlRoot(const pugi::xml_document &Doc);
