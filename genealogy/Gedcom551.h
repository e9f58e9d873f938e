#pragma once
// A general GEDCOM 5.5.1 line parser: turns a file into a tree of tagged lines and keeps only the lines
// whose tags the caller asks for (with everything under them); every other line is dropped together
// with its sub-tree. The tree is read without recursion, so neither deep level chains nor long files
// can exhaust the stack.
//
// Every item of the tree belongs to the TGedcomFile it was read into and lives until the file is
// cleared. The file's text is held once, as UTF-8 (whatever set the file was written in), and the texts
// of an item are views into it: a file of hundreds of thousands of people is millions of lines.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <bitset>
#include <cstdint>
#include <memory>
#include <utility>
#include <functional>
#include <initializer_list>
#include <vector>

constexpr int GedcomTagCount = 138;

// Entry 0 is the empty tag (a tag outside the table); 1..137 the GEDCOM 5.5.1 tags in CompareText order.
extern const char *const GedcomTags[GedcomTagCount];

// The position of a tag in GedcomTags (any letter case); 0 when it is not there.
uint8_t GedcomTagIndex(QByteArrayView tag);
uint8_t GedcomTagIndex(QStringView tag);
uint8_t GedcomTagIndex(const char *tag);

// A set of positions in GedcomTags.
class TGedcomTagSet
{
public:
    TGedcomTagSet() = default;
    TGedcomTagSet(std::initializer_list<const char *> tags);
    bool contains(uint8_t tag) const { return FBits.test(tag); }
    void insert(uint8_t tag) { FBits.set(tag); }
    TGedcomTagSet operator+(const TGedcomTagSet &other) const;
    int count() const { return int(FBits.count()); }

private:
    std::bitset<GedcomTagCount> FBits;
};

class TGedcomItem;
class TGedcomFile;

// An ordered list of lines (not owning: items belong to their file): the record lists of a file and
// the selections of subordinate lines.
class TGedcomList
{
public:
    // Appends; returns the new position. (Not virtual: items never go through a TGedcomList
    // pointer to be added to, and a table of virtual functions would cost every line of a file.)
    int Add(TGedcomItem *item);
    int Count() const { return int(FItems.size()); }
    TGedcomItem *Items(int index) const { return FItems[size_t(index)]; }
    void Clear() { std::vector<TGedcomItem *>().swap(FItems); }
    // Sorts by XRef with CompareText and notes that the list is in that order.
    void Sort();
    // Position of the item with that XRef (ASCII letters in any case), -1 when none; sorts first
    // when needed.
    int IndexOfXRef(QByteArrayView xref);
    TGedcomItem *FindByXRef(QByteArrayView xref);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    bool Sorted = false;

protected:
    std::vector<TGedcomItem *> FItems;
};

// One kept line. Its subordinate lines are chained in file order (first child, next sibling): a file
// has millions of lines, and a chain costs no allocation per line where a list would.
class TGedcomItem
{
public:
    TGedcomItem() = default;
    TGedcomItem(TGedcomFile *file, TGedcomItem *parent) : File(file), Parent(parent) {}

    // Appends a subordinate line and makes this item its parent.
    void Add(TGedcomItem *item);
    int Count() const { return FCount; }
    // The index-th subordinate line (walks the chain: use iteration for more than a few).
    TGedcomItem *Items(int index) const;

    // Fills the fields from one line of UTF-8 text (leading blanks already removed; trailing blanks
    // kept, since a value that CONC continues may end in a blank that belongs to the text). The line
    // must outlive the item. Returns the line's level, or -1 when it has no level digits.
    int ParseLine(QByteArrayView line);

    const QString &GetTagName() const;
    // The cross-reference identifier between "@" signs ahead of the tag; empty when none.
    QString XRef() const { return QString::fromUtf8(XRefBytes()); }
    QByteArrayView XRefBytes() const { return QByteArrayView(FXRef, FXRefLen); }
    // The trimmed text behind the tag, with "@@" read as "@"; empty when the text is a pointer.
    QString Value() const;
    // The identifier of a value written "@id@", without the "@" signs; empty otherwise.
    QString Pointer() const { return QString::fromUtf8(PointerBytes()); }
    QByteArrayView PointerBytes() const;
    // The trimmed text behind the tag as it stands in the file (UTF-8, "@@" not yet read as "@"):
    // a key for look-ups that need no text of their own.
    QByteArrayView ValueBytes() const { return trimmedValue(); }
    // The text behind the tag and its one delimiter, untrimmed (what CONC and CONT join).
    QString RawValue() const;

    TGedcomItem *FindChildIn(const TGedcomTagSet &tags) const;
    TGedcomItem *FindChild(uint8_t tag) const;
    TGedcomList ChildrenIn(const TGedcomTagSet &tags) const;
    TGedcomList ChildrenWithTag(uint8_t tag) const;

    // Iteration over the subordinate lines in file order.
    class iterator
    {
    public:
        explicit iterator(TGedcomItem *item) : FItem(item) {}
        TGedcomItem *operator*() const { return FItem; }
        iterator &operator++()
        {
            FItem = FItem->FNext;
            return *this;
        }
        bool operator!=(const iterator &other) const { return FItem != other.FItem; }

    private:
        TGedcomItem *FItem;
    };
    iterator begin() const { return iterator(FFirst); }
    iterator end() const { return iterator(nullptr); }

    TGedcomFile *File = nullptr;
    TGedcomItem *Parent = nullptr;

private:
    friend class TGedcomFile;
    QByteArrayView trimmedValue() const;
    QByteArrayView raw() const { return QByteArrayView(FRaw, FRawLen); }
    TGedcomItem *FFirst = nullptr;
    TGedcomItem *FLast = nullptr;
    TGedcomItem *FNext = nullptr;
    // Views into the file's text, kept as pointer and length so an item stays small.
    const char *FXRef = nullptr;
    const char *FRaw = nullptr;
    int32_t FXRefLen = 0;
    int32_t FRawLen = 0;
    int32_t FCount = 0;

public:
    uint8_t Tag = 0;
};

// A loaded GEDCOM file (or file set).
class TGedcomFile
{
public:
    TGedcomFile() = default;
    ~TGedcomFile() = default;
    TGedcomFile(const TGedcomFile &) = delete;
    TGedcomFile &operator=(const TGedcomFile &) = delete;

    // Asked for the next part of a file set while no trailer has been read; an empty name ends.
    std::function<void(TGedcomFile *sender, QString &fileName)> OnNextFile;
    // Called now and then while a file is read (between pieces of a few megabytes, and once before the
    // bytes are decoded) and every few thousand lines while a text is split into the tree; it may throw
    // to stop the load (the file then holds the lines read so far).
    std::function<void()> OnWork;

    QString FileName;
    TGedcomItem *Header = nullptr;
    TGedcomItem *Trailer = nullptr;
    TGedcomList INDI, FAM, OBJE, NOTE, REPO, SOUR, SUBM;

    void Clear();
    // Splits UTF-8 text at CR, LF or CR LF and adds the kept lines to the tree. The text is kept by
    // the file (items refer into it).
    void LoadFromText(QByteArray utf8, const TGedcomTagSet &tags);
    void LoadFromText(const QString &text, const TGedcomTagSet &tags) { LoadFromText(text.toUtf8(), tags); }
    // Decodes bytes (by BOM and header CHAR) and loads them; false with error when they are not text.
    bool LoadFromBytes(QByteArrayView bytes, const TGedcomTagSet &tags, QString *error = nullptr);
    // Clears, then loads the file and, while no trailer was read, the parts OnNextFile names. False
    // with error when the first file cannot be read or decoded.
    bool LoadFromFile(const QString &fileName, const TGedcomTagSet &tags, QString *error = nullptr);

    // How many lines were seen and kept by the last loads (for progress and tests).
    qint64 LinesRead = 0;
    qint64 LinesKept = 0;

private:
    TGedcomItem *newItem(TGedcomItem *parent);
    // Every item of the tree, in chunks that never move.
    // Raw storage (memory and byte size); items are made in place as lines come and need no
    // destructor.
    struct TChunk {
        TChunk(void *memory, size_t size) : Memory(memory), Size(size) {}
        TChunk(TChunk &&other) noexcept : Memory(std::exchange(other.Memory, nullptr)), Size(other.Size) {}
        TChunk(const TChunk &) = delete;
        TChunk &operator=(const TChunk &) = delete;
        TChunk &operator=(TChunk &&) = delete;
        ~TChunk();
        void *Memory;
        size_t Size;
    };
    std::vector<TChunk> FChunks;
    size_t FChunkItems = 0; // items the last chunk holds
    size_t FChunkUsed = 0;
    std::vector<QByteArray> FTexts; // the text of each part, in UTF-8
};

// The level of a line: the number at its start (after leading blanks), 0 when there is none.
// Levels beyond any real file saturate instead of overflowing.
int GedcomLineLevel(QByteArrayView line);
int GedcomLineLevel(QStringView line);
