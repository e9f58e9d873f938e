#pragma once
// The topic document: a topic's outline of points to cover and its rich text with pictures, as one XML
// document (root "wfxml"). TWFXml reads and writes it from and to the editor's outline tree and rich-text
// pane; the builders make documents from plain text and from an event pack's items.
//
// A document keeps only the outline's texts, nesting and open state; paragraphs with their alignment; runs
// with bold, italic, underline and strike-out; pictures; rules; line breaks; page breaks. Fonts are not
// stored: a run shows in text style 0 with its four bits, a paragraph in paragraph style 0 with its
// alignment.
//
// Documents come from backups, packs and imports too, so they are untrusted: the XML layer caps size and
// nesting, each picture's inflated size is capped, and a damaged picture is reported and dropped.

#include "store/DocumentPanes.h"
#include "store/XmlFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class TWFTopic;

// The messages the reader and writer give about pictures.
inline const char *const MsgPictureSaveError = "There was an error saving a picture.";
inline const char *const MsgPictureCompressError = "There was an error compressing a picture.";
inline const char *const MsgPictureDecompressError = "There was an error decompressing a picture.";
inline const char *const MsgPictureLoadError = "There was an error loading a picture.";
inline const char *const MsgPictureTooLarge =
    "This picture is too large to be kept in a topic. Please make it smaller and try again.";

// The largest picture, inflated, that a document may hold. The reader drops a picture beyond it, so the
// writer refuses to store one (and the editor refuses to insert one: WfxmlPictureFits).
inline constexpr qint64 WfxmlMaxPictureBytes = 128LL * 1024 * 1024;

// Whether the picture can be written into a document and read back: its file bytes as the writer stores
// them are within WfxmlMaxPictureBytes, and the image reader would not refuse to unpack it (a picture
// whose unpacked size passes the reader's allocation limit). The editor asks this before it inserts or
// pastes a picture and, when it does not fit, shows MsgPictureTooLarge and inserts nothing.
bool WfxmlPictureFits(const TWFPicture &Picture);

// The deepest outline level a document can hold (top-level items are level 1): items sit below the root
// and "outline", and the reader refuses anything nested deeper than XmlMaxDepth. The writer refuses a
// deeper outline; the outline pane asks WfxmlOutlineFits before it indents, moves, pastes or adds a child.
inline constexpr int WfxmlMaxOutlineLevel = XmlMaxDepth - 2;

// The level of Node in its tree (1 for a top-level node); 0 for null.
int WfxmlOutlineLevel(const QStandardItem *Node);
// Whether Node, with all its descendants, would stay within WfxmlMaxOutlineLevel as a child of Parent
// (the top level when Parent is null). A null Node stands for one new item without children.
bool WfxmlOutlineFits(const QStandardItem *Parent, const QStandardItem *Node);

class TWFXml
{
public:
    // Shows an error message to the user. The program installs one that shows an error box with an OK
    // button; tests and batch work install their own so nothing blocks.
    using MessageHandler = std::function<void(const QString &Message)>;

    TWFXml() = default;

    // The rich-text pane read and written; not owned; may be null.
    TWFRichPane *Composer = nullptr;
    // The outline tree read and written; not owned; may be null.
    TWFOutlineTree *Organizer = nullptr;

    // Parses the rest of Stream (from its current position). When the document has a root, clears the tree
    // and the pane (each when set) and reads the outline and the body into them. Throws EXmlError when the
    // document cannot be read; nothing has been cleared then.
    void LoadFromStream(QIODevice &Stream);
    // Parses the same way and, when there is a root and a Composer, adds the body after the pane's last item.
    // The outline is not read and nothing is cleared.
    void AppendFromStream(QIODevice &Stream);
    // Writes the document at the stream's current position: the outline when an Organizer is set, the body
    // when a Composer is set, both even when empty. Throws EXmlError, writing nothing, when the document
    // could not be read back: an outline deeper than WfxmlMaxOutlineLevel, or a picture that does not fit
    // (WfxmlPictureFits; the message is MsgPictureTooLarge).
    void SaveToStream(QIODevice &Stream);
    // Writes the document to a file, replacing an existing one only once the whole document is written.
    // Throws EXmlError when the file cannot be written.
    void SaveToFile(const QString &FileName);

    // Reads Topic's stored document into the tree and the pane, as LoadFromStream does. When the stored
    // document cannot be read (a damaged stream, XML that does not parse) the error is raised and the
    // topic is marked so that its stored document is never replaced by whatever the pane shows instead
    // (TWFTopic::DocumentUnreadable); a later successful load clears the mark.
    void LoadFromTopic(TWFTopic &Topic);
    // Writes the document and stores it as Topic's document (TWFTopic::SetDocument, which refuses while
    // the stored document is one that could not be read). Throws as SaveToStream and SetDocument do.
    void SaveToTopic(TWFTopic &Topic);

    void setMessageHandler(MessageHandler Handler) { m_handler = std::move(Handler); }
    // The handler of every TWFXml without one of its own; without any, messages go to the debug log.
    static void setDefaultMessageHandler(MessageHandler Handler);

private:
    void message(const char *Text) const;
    void readOutline(const pugi::xml_node &Root);
    void readOutlineItems(const pugi::xml_node &Parent, QStandardItem *Node);
    void readDocument(const pugi::xml_node &Root, bool Append);
    void readNodes(const pugi::xml_node &Parent);
    bool makePictureItem(const pugi::xml_node &Element, TWFPaneItem &Item) const;
    void insertItem(TWFPaneItem Item, bool FirstInGroup, int GroupParaStyle);
    void writeOutline(pugi::xml_node Root) const;
    void writeDocument(pugi::xml_node Root) const;
    void writePicture(pugi::xml_node Paragraph, const TWFPaneItem &Item) const;

    MessageHandler m_handler;

    // Reading state of one load or append.
    bool m_pendingLineBreak = false;
    bool m_pendingPageBreak = false;
    bool m_paneHasItems = false;
    bool m_lastWasRule = false;
    int m_lastParaStyle = 0;
};

// A document made from two plain texts: one outline item per line of OutlineText (an "outline" with
// visible="yes", only when the text is not empty) and one paragraph of one plain run per line of BodyText
// (a "document", only when that text is not empty). Lines end at CR LF, LF or CR; a final line end adds
// no empty line.
QByteArray BuildWfxmlFromText(const QString &OutlineText, const QString &BodyText);

// A document whose outline copies the item tree of an event-pack topic element: each "item" child becomes
// an outline item named by the first "title" found below it. A null PackTopic gives the bare root.
QByteArray BuildWfxmlOutline(const pugi::xml_node &PackTopic);

// Whether a document has body content: its first "document" element holds at least one element or some
// text that is not white space. Throws EXmlError when the document cannot be read.
bool HasDocumentContent(QIODevice &Stream);
