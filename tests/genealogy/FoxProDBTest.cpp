#include "genealogy/FoxProDB.h"
#include "store/Errors.h"

#include "common/GenFiles.h"

#include <QBuffer>
#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace GenFiles;

namespace {

std::string s(const QString &text) { return text.toStdString(); }

std::unique_ptr<QIODevice> device(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

std::unique_ptr<TFoxProDatabase> table(const QByteArray &dbf, const QByteArray &fpt = QByteArray(), bool memo = true)
{
    return std::make_unique<TFoxProDatabase>(device(dbf), memo ? device(fpt) : nullptr);
}

// Every record that is not deleted as "text|number|memo" of the three fields of sampleWriter().
std::vector<std::string> walk(TFoxProDatabase &db)
{
    const int name = db.FieldIndex(u"name"), count = db.FieldIndex(u"COUNT"), note = db.FieldIndex(u"Note");
    std::vector<std::string> rows;
    for (db.SetRecNo(0); !db.Eof(); db.Next())
        if (!db.Deleted())
            rows.push_back(s(db.AsString(name) + u'|' + QString::number(db.AsInteger(count)) + u'|' +
                             db.MemoAsString(note)));
    return rows;
}

DbfWriter sampleWriter()
{
    DbfWriter w({{"NAME", 'C', 20}, {"COUNT", 'N', 6}, {"NOTE", 'M', 10}});
    w.add({"  Caf\xe9 \x80 5 ", "42", "line one\x8dline two"});
    w.add({"gone", "1", "x"}, true);
    w.add({"\x93quoted\x94", "-7x", QByteArray("a\x1a\x1a" "b\x1a" "c") + QByteArray(1, '\0') + "after"});
    w.add({"", "abc", ""});
    return w;
}

const std::vector<std::string> sampleRows{"Café € 5|42|line one line two", "“quoted”|-7|ab\x1a" "c", "|0|"};

} // namespace

TEST(FoxProDB, DBaseAndFoxProOffsetsAndBacklinkReadTheSameValues)
{
    for (const bool foxPro : {true, false})
        for (const bool backlink : {false, true}) {
            SCOPED_TRACE(testing::Message() << "offsets " << foxPro << " backlink " << backlink);
            DbfWriter w = sampleWriter();
            w.FoxProOffsets = foxPro;
            w.Backlink = backlink;
            FptWriter memo;
            const QByteArray dbf = w.bytes(&memo);
            auto db = table(dbf, memo.bytes());
            EXPECT_EQ(db->FieldCount, 3); // the terminator ends the descriptors, not the header size
            EXPECT_EQ(db->RecordCount, 4);
            EXPECT_EQ(db->Fields[2].Offset, 27u);
            EXPECT_EQ(walk(*db), sampleRows);
        }
}

TEST(FoxProDB, UnknownFieldsDeletedRecordsAndMemoFieldsThatAreNoNumber)
{
    DbfWriter w({{"NAME", 'C', 10}, {"NOTE", 'C', 10}});
    w.add({"kept", "   "});
    w.add({"deleted", "8"}, true);
    w.add({"other", "3 blocks"});
    FptWriter memo;
    memo.add("first memo");
    auto db = table(w.bytes(nullptr), memo.bytes());
    EXPECT_EQ(db->FieldIndex(u"MISSING"), -1);
    std::vector<std::string> seen;
    for (db->SetRecNo(0); !db->Eof(); db->Next()) {
        EXPECT_EQ(db->AsString(-1), QString());
        EXPECT_EQ(db->AsString(db->FieldIndex(u"MISSING")), QString());
        seen.push_back(s(db->AsString(0) + (db->Deleted() ? QStringLiteral("*") : QString()) + u'|' + db->MemoAsString(1)));
    }
    // Blanks only and "3 blocks" are no block numbers; the deleted record still reads (the caller skips it).
    EXPECT_EQ(seen, (std::vector<std::string>{"kept|", "deleted*|first memo", "other|"}));
    // Beyond the last record every value is empty and no record is deleted.
    db->SetRecNo(3);
    EXPECT_TRUE(db->Eof());
    EXPECT_FALSE(db->Deleted());
    EXPECT_EQ(db->AsString(0), QString());
    QString text = QStringLiteral("old");
    db->ReadMemo(0, text);
    EXPECT_EQ(text, QString());
}

TEST(FoxProDB, MissingFilesAndAnyLetterCase)
{
    QTemporaryDir dir;
    DbfWriter w = sampleWriter();
    FptWriter memo;
    writeFile(dir.filePath(QStringLiteral("SMITH_P.DBF")), w.bytes(&memo));
    writeFile(dir.filePath(QStringLiteral("SMITH_P.FPT")), memo.bytes());

    TFoxProDatabase upper(dir.filePath(QStringLiteral("smith_P.dbf")));
    EXPECT_TRUE(upper.Active());
    EXPECT_EQ(walk(upper), sampleRows);

    TFoxProDatabase missing(dir.filePath(QStringLiteral("other.dbf")));
    EXPECT_FALSE(missing.Active());
    EXPECT_TRUE(missing.Eof());
    EXPECT_EQ(missing.FieldIndex(u"NAME"), -1);

    QFile::remove(dir.filePath(QStringLiteral("SMITH_P.FPT")));
    TFoxProDatabase noMemo(dir.filePath(QStringLiteral("SMITH_P.dbf")));
    EXPECT_EQ(walk(noMemo), (std::vector<std::string>{"Café € 5|42|", "“quoted”|-7|", "|0|"}));

    // A table that ends inside its header (an interrupted copy) is there, says so, and has no records.
    writeFile(dir.filePath(QStringLiteral("short.dbf")), QByteArray(31, '\x03'));
    TFoxProDatabase cut(dir.filePath(QStringLiteral("short.dbf")));
    EXPECT_TRUE(cut.Active());
    EXPECT_TRUE(cut.HeaderCut);
    EXPECT_TRUE(cut.Eof());
    EXPECT_EQ(cut.FieldCount, 0);
}

// A table cut short after its header holds fewer records than the header names: the whole records are
// read, and the table tells how many of how many; one cut inside its descriptors has none.
TEST(FoxProDB, ATableCutShortTellsHowManyRecordsItHolds)
{
    DbfWriter w({{"NAME", 'C', 20}});
    for (int i = 0; i < 10; ++i)
        w.add({"name " + QByteArray::number(i)});
    const QByteArray whole = w.bytes(nullptr);
    const qsizetype records = w.headerSize();
    struct Case {
        const char *name;
        qsizetype size;
        bool headerCut;
        int64_t claimed;
        int32_t read;
    };
    const Case cases[] = {
        {"whole", whole.size(), false, 10, 10},
        {"without its end mark", whole.size() - 1, false, 10, 10},
        {"inside the fourth record", records + 3 * 21 + 5, false, 10, 3},
        {"after its header", records, false, 10, 0},
        {"inside its descriptors", 40, true, 10, 0},
        {"inside its first 32 bytes", 10, true, 0, 0},
        {"empty", 0, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto db = table(whole.left(c.size), {}, false);
        EXPECT_EQ(db->HeaderCut, c.headerCut);
        EXPECT_EQ(db->RecordsClaimed, c.claimed);
        EXPECT_EQ(db->RecordCount, c.read);
        int walked = 0;
        for (db->SetRecNo(0); !db->Eof(); db->Next())
            EXPECT_EQ(s(db->AsString(0)), "name " + std::to_string(walked++));
        EXPECT_EQ(walked, c.read);
    }
}

// Visual FoxPro keeps a memo's block number in a four-byte field as a binary number: its tables read as
// the same values as FoxPro's, and a 0 there is no memo.
TEST(FoxProDB, VisualFoxProMemoFieldsHoldBinaryBlockNumbers)
{
    for (const bool backlink : {false, true}) {
        DbfWriter w = sampleWriter();
        w.VisualFoxPro = true;
        w.Backlink = backlink;
        FptWriter memo;
        const QByteArray dbf = w.bytes(&memo);
        ASSERT_EQ(uint8_t(dbf[0]), 0x30);
        auto db = table(dbf, memo.bytes());
        EXPECT_EQ(db->Fields[2].Length, 4);
        EXPECT_EQ(walk(*db), sampleRows);
        EXPECT_EQ(db->MemosMisplaced() + db->MemosPastEnd() + db->MemosMissing(), 0);
    }
}

TEST(FoxProDB, SwapOrder)
{
    EXPECT_EQ(SwapLong(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapWord(0xAABB), 0xBBAA);
}

// Damaged tables: each reads as a message or as empty values, within the file's own size.
TEST(FoxProDB, DamagedTablesGiveEmptyValuesNeverMore)
{
    DbfWriter w = sampleWriter();
    FptWriter memoWriter;
    const QByteArray goodTable = w.bytes(&memoWriter);
    const QByteArray goodMemo = memoWriter.bytes();
    const qsizetype firstMemo = 512; // the first record's memo starts the first block after the header

    struct Case {
        const char *name;
        std::function<void(QByteArray &dbf, QByteArray &fpt)> damage;
        int records;    // RecordCount expected, -1 to skip
        int fields;     // FieldCount expected, -1 to skip
        const char *firstMemoText; // the first record's memo, nullptr to skip
    };
    const std::vector<Case> cases{
        {"header size below 32", [](QByteArray &d, QByteArray &) { putLE16(d, 8, 16); }, -1, 0, nullptr},
        {"descriptors beyond the header size", [](QByteArray &d, QByteArray &) { putLE16(d, 8, 64 + 31); }, -1, 1,
         nullptr},
        {"descriptors beyond the file",
         [](QByteArray &d, QByteArray &) {
             putLE16(d, 8, 32 + 32 * 2000);
             d.truncate(32 + 32 * 2);
         },
         0, -1, nullptr},
        {"record size 0", [](QByteArray &d, QByteArray &) { putLE16(d, 10, 0); }, 0, 3, nullptr},
        {"record count 2^32-1", [](QByteArray &d, QByteArray &) { putLE32(d, 4, 0xFFFFFFFFu); }, 4, 3, nullptr},
        {"record count beyond a cut file",
         [](QByteArray &d, QByteArray &) { d.truncate(d.size() - 20); }, 3, 3, nullptr},
        {"memo block beyond the file",
         [](QByteArray &d, QByteArray &) {
             const QByteArray field = QByteArray("4000000000").rightJustified(10, ' ');
             d.replace(d.indexOf(QByteArray("         8")), 10, field);
         },
         4, 3, ""},
        {"memo length 4 GB", [&](QByteArray &, QByteArray &f) { putBE32(f, firstMemo + 4, 0xFFFFFFFFu); }, 4, 3,
         nullptr},
        {"memo block size 0", [](QByteArray &, QByteArray &f) { putBE16(f, 6, 0); }, 4, 3, ""},
        {"memo header cut short", [](QByteArray &, QByteArray &f) { f.truncate(100); }, 4, 3, ""},
        {"field offsets beyond the record",
         [](QByteArray &d, QByteArray &) {
             for (int i = 0; i < 3; ++i)
                 putLE32(d, 32 + 32 * i + 12, 0x7FFFFFF0u + uint32_t(i));
         },
         4, 3, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray dbf = goodTable, fpt = goodMemo;
        c.damage(dbf, fpt);
        std::unique_ptr<TFoxProDatabase> db;
        ASSERT_NO_THROW(db = table(dbf, fpt));
        if (c.records >= 0) {
            EXPECT_EQ(db->RecordCount, c.records);
        }
        if (c.fields >= 0) {
            EXPECT_EQ(db->FieldCount, c.fields);
        }
        qsizetype total = 0;
        for (db->SetRecNo(0); !db->Eof(); db->Next())
            for (int f = 0; f < db->FieldCount; ++f) {
                total += db->AsString(f).size() + db->MemoAsString(f).size();
                db->AsInteger(f);
                db->Deleted();
            }
        EXPECT_LE(total, dbf.size() + fpt.size());
        if (c.firstMemoText) {
            db->SetRecNo(0);
            EXPECT_EQ(s(db->MemoAsString(2)), c.firstMemoText);
        }
    }
}

TEST(FoxProDB, MemoLengthIsClampedToTheFile)
{
    DbfWriter w({{"NOTE", 'M', 10}});
    w.add({"short text"});
    FptWriter memoWriter;
    const QByteArray dbf = w.bytes(&memoWriter);
    QByteArray fpt = memoWriter.bytes();
    putBE32(fpt, 512 + 4, 0xFFFFFFFFu);
    fpt.truncate(512 + 8 + 10); // the text and nothing after it
    auto db = table(dbf, fpt);
    EXPECT_EQ(s(db->MemoAsString(0)), "short text");
}

// A memo no longer than the longest value a reader takes from the SQLite generation, whatever its length
// claims and the file holds.
TEST(FoxProDB, AMemoIsCutAtTheLongestValueAReaderTakes)
{
    const qsizetype longest = 16 * 1024 * 1024;
    DbfWriter w({{"NOTE", 'M', 10}});
    w.add({QByteArray(longest + 1000, 'x')});
    w.add({"short"});
    FptWriter memoWriter;
    const QByteArray dbf = w.bytes(&memoWriter);
    auto db = table(dbf, memoWriter.bytes());
    EXPECT_EQ(db->MemoAsString(0).size(), longest);
    db->Next();
    EXPECT_EQ(s(db->MemoAsString(0)), "short");
}

// A memo file that counts the bytes read from it.
class TCountingBuffer : public QBuffer
{
public:
    qint64 BytesRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        BytesRead += std::max<qint64>(n, 0);
        return n;
    }
};

// Thousands of records naming one long memo block (a damaged or crafted set) read it once, not once a
// record, and what is handed out again counts like what is read: the first records get the text, the rest
// read as empty and the table says its memos are damaged. The cost of a table stays that of its files.
TEST(FoxProDB, AMemoBlockNamedByManyRecordsIsReadOnceAndHandedOutBoundedly)
{
    const QByteArray shared = QByteArray("a long memo\x8d\n").repeated(2000); // 26 KB
    DbfWriter w({{"DETAILS", 'M', 10}, {"NOTE", 'M', 10}});
    w.ShareMemos = true;
    const int records = 2000;
    for (int i = 0; i < records; ++i)
        w.add({shared, i % 2 ? shared : QByteArray("note ") + QByteArray::number(i % 10)});
    FptWriter memoWriter;
    const QByteArray dbf = w.bytes(&memoWriter);
    const QByteArray fpt = memoWriter.bytes();
    auto memo = std::make_unique<TCountingBuffer>();
    memo->setData(fpt);
    memo->open(QIODevice::ReadOnly);
    const TCountingBuffer *counted = memo.get();
    TFoxProDatabase db(device(dbf), std::move(memo));

    const QString expected = QString::fromLatin1(QByteArray("a long memo ").repeated(2000));
    qsizetype handedOut = 0;
    int withText = 0;
    for (db.SetRecNo(0); !db.Eof(); db.Next()) {
        for (int field : {0, 1}) {
            const QString text = db.MemoAsString(field);
            if (text.size() > 100) {
                ASSERT_EQ(text, expected) << db.RecNo;
                ++withText;
            }
            handedOut += text.size();
        }
    }
    EXPECT_GE(withText, 1);
    EXPECT_LE(handedOut, TFoxProDatabase::MemoReadFactor * fpt.size());
    EXPECT_TRUE(db.MemosDamaged());
    // The header, the shared block and the ten short ones, each once.
    EXPECT_LE(counted->BytesRead, fpt.size());
}

// What a memo read cannot give whole is counted by its cause: no memo file, a block past the end of the
// file or a text the file's end cuts, a sound text longer than a memo may be. Texts whose lengths claim
// more than they hold but end at a NUL lose nothing and count nothing.
TEST(FoxProDB, MemosThatCannotBeReadWholeAreCountedByCause)
{
    auto memoText = [](int i) { return QByteArray("memo ") + QByteArray::number(i); };
    // The memos are the block numbers (or, with a block size of 1, the byte offsets) of their texts; a
    // damaged table's pointers may miss them: into the memo file's header, into the middle of a text, or
    // to a negative block. Whatever lies there is no memo.
    using Pointers = std::function<int64_t(int64_t)>;
    const std::vector<std::string> none{"", "", "", ""};
    struct Case {
        const char *name;
        std::function<void(QByteArray &fpt)> damage; // of a file with four 64-byte blocks from block 8
        bool noMemoFile;
        int64_t longest;
        std::vector<std::string> memos;
        int missing, pastEnd, cut, misplaced;
        Pointers pointers = {};
        uint16_t blockSize = 64;
    };
    const Case cases[] = {
        {"sound", {}, false, 1000, {"memo 0", "memo 1", "memo 2", "memo 3"}, 0, 0, 0, 0},
        {"sound, in blocks of one byte", {}, false, 1000, {"memo 0", "memo 1", "memo 2", "memo 3"}, 0, 0, 0, 0, {}, 1},
        {"no memo file", {}, true, 1000, none, 4, 0, 0, 0},
        {"cut at a block", [](QByteArray &f) { f.truncate(512 + 2 * 64); }, false, 1000, {"memo 0", "memo 1", "", ""}, 0, 2, 0, 0},
        {"cut inside a text", [](QByteArray &f) { f.truncate(512 + 2 * 64 + 8 + 3); }, false, 1000,
         {"memo 0", "memo 1", "mem", ""}, 0, 2, 0, 0},
        {"no block size", [](QByteArray &f) { putBE16(f, 6, 0); }, false, 1000, none, 0, 4, 0, 0},
        {"lengths that claim 2 GB over texts that end", [](QByteArray &f) {
             for (qsizetype at = 512; at < f.size(); at += 64)
                 putBE32(f, at + 4, 0x7FFFFFFF);
         }, false, 1000, {"memo 0", "memo 1", "memo 2", "memo 3"}, 0, 0, 0, 0},
        {"texts longer than a memo may be", {}, false, 4, {"memo", "memo", "memo", "memo"}, 0, 0, 4, 0},
        {"pointers into the header, in blocks of one byte", {}, false, 1000, none, 0, 0, 0, 4,
         [](int64_t b) { return 1 + (b - 512) % 7; }, 1},
        {"pointers into the header, in blocks of 64 bytes", {}, false, 1000, none, 0, 0, 0, 4,
         [](int64_t b) { return b - 8 + 1 + (b - 8) % 7; }, 64},
        {"every pointer one byte on", {}, false, 1000, none, 0, 0, 0, 4, [](int64_t b) { return b + 1; }, 1},
        {"every pointer one block on, into the middle of its text", {}, false, 1000, none, 0, 0, 0, 4,
         [](int64_t b) { return b + 1; }, 8},
        {"negative blocks", {}, false, 1000, none, 0, 0, 0, 4, [](int64_t b) { return -b; }, 64},
        {"a picture's block", [](QByteArray &f) { putBE32(f, 512 + 64, 0); }, false, 1000,
         {"memo 0", "", "memo 2", "memo 3"}, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DbfWriter w({{"NOTE", 'M', 10}});
        w.MemoPointers = c.pointers;
        for (int i = 0; i < 4; ++i)
            w.add({memoText(i)});
        FptWriter memoWriter(c.blockSize);
        const QByteArray dbf = w.bytes(&memoWriter);
        QByteArray fpt = memoWriter.bytes();
        if (c.damage)
            c.damage(fpt);
        auto db = table(dbf, fpt, !c.noMemoFile);
        db->MaxMemoBytes = c.longest;
        std::vector<std::string> memos;
        for (db->SetRecNo(0); !db->Eof(); db->Next())
            memos.push_back(s(db->MemoAsString(0)));
        EXPECT_EQ(memos, c.memos);
        EXPECT_EQ(db->MemosMissing(), c.missing);
        EXPECT_EQ(db->MemosPastEnd(), c.pastEnd);
        EXPECT_EQ(db->MemosCut(), c.cut);
        EXPECT_EQ(db->MemosMisplaced(), c.misplaced);
        EXPECT_FALSE(db->MemosDamaged());
    }
}

// Memo blocks that overlap one another (a damaged or crafted file): one long block with the others inside
// it, or heads whose lengths claim more than the file holds over blocks without an end. Every record names
// a block of its own, so no memo is read twice; still each could read most of the file. Such a table costs
// at most a few times what a sound table of the same size costs (which reads its memo file once): a block
// inside another memo, or whose head is no text's, begins no memo and reads as empty, counted. A sound
// file loses nothing, nor does one whose lengths claim too much but whose texts end.
TEST(FoxProDB, OverlappingMemoBlocksCostAFewTimesTheMemoFile)
{
    const int records = 2000;
    auto memoText = [](int i) { return QString::fromLatin1(QByteArray("memo ") + QByteArray::number(i) + QByteArray(40, '.')); };
    for (const MemoDamage damage : {MemoDamage::None, MemoDamage::OneLongBlock, MemoDamage::LengthsPastTheEnd}) {
        SCOPED_TRACE(int(damage));
        DbfWriter w({{"NOTE", 'M', 10}});
        for (int i = 0; i < records; ++i)
            w.add({memoText(i).toLatin1()});
        FptWriter memoWriter;
        memoWriter.Damage = damage;
        const QByteArray dbf = w.bytes(&memoWriter);
        const QByteArray fpt = memoWriter.bytes();
        auto memo = std::make_unique<TCountingBuffer>();
        memo->setData(fpt);
        memo->open(QIODevice::ReadOnly);
        const TCountingBuffer *counted = memo.get();
        TFoxProDatabase db(device(dbf), std::move(memo));

        std::vector<QString> memos;
        for (db.SetRecNo(0); !db.Eof(); db.Next())
            memos.push_back(db.MemoAsString(0));
        ASSERT_EQ(memos.size(), size_t(records));
        if (damage == MemoDamage::None) {
            for (int i = 0; i < records; ++i)
                ASSERT_EQ(memos[size_t(i)], memoText(i)) << i;
            EXPECT_FALSE(db.MemosDamaged());
            EXPECT_LE(counted->BytesRead, fpt.size());
            continue;
        }
        // The long block is read whole; the blocks inside it, and heads that are no text's, begin no memo.
        const bool longBlock = damage == MemoDamage::OneLongBlock;
        EXPECT_EQ(memos[0].size(), longBlock ? fpt.size() - 512 - 8 : 0);
        const auto empty = std::count_if(memos.begin(), memos.end(), [](const QString &m) { return m.isEmpty(); });
        EXPECT_EQ(empty, longBlock ? records - 1 : records);
        EXPECT_EQ(db.MemosMisplaced(), empty);
        EXPECT_LE(counted->BytesRead, 3 * fpt.size());
    }

    // Lengths that claim 2 GB over texts that end at the NUL padding of their blocks: every memo is
    // read up to its end, at about the cost of the file.
    DbfWriter w({{"NOTE", 'M', 10}});
    for (int i = 0; i < records; ++i)
        w.add({memoText(i).toLatin1()});
    FptWriter memoWriter;
    const QByteArray dbf = w.bytes(&memoWriter);
    QByteArray fpt = memoWriter.bytes();
    for (qsizetype at = 512; at < fpt.size(); at += 64)
        putBE32(fpt, at + 4, 0x7FFFFFFF);
    auto memo = std::make_unique<TCountingBuffer>();
    memo->setData(fpt);
    memo->open(QIODevice::ReadOnly);
    const TCountingBuffer *counted = memo.get();
    TFoxProDatabase db(device(dbf), std::move(memo));
    for (db.SetRecNo(0); !db.Eof(); db.Next())
        ASSERT_EQ(db.MemoAsString(0), memoText(db.RecNo)) << db.RecNo;
    EXPECT_FALSE(db.MemosDamaged());
    EXPECT_LE(counted->BytesRead, 2 * fpt.size());
}

// Tables as other writers leave them: the offsets a descriptor stores are used only when they make a sound
// layout, and a field name ends at its first NUL whatever bytes follow it.
TEST(FoxProDB, StoredOffsetsOnlyWhenSoundAndNamesEndAtTheirNul)
{
    // GIVEN and SURNAME have the same length, so swapping their stored offsets is a sound layout that
    // differs from the one the lengths give.
    struct Case {
        const char *name;
        std::vector<uint32_t> stored; // empty: the writer's own offsets
        const char *given, *surname;
    };
    const std::vector<Case> cases{
        {"memory addresses (dBase IV)", {0x0041F2A0u, 0x0041F2C0u, 0x0041F2E0u}, "Anna", "Berg"},
        {"every field at the same offset", {1, 1, 1}, "Anna", "Berg"},
        {"overlapping fields", {1, 6, 10}, "Anna", "Berg"},
        {"a field reaching past the record", {1, 6, 15}, "Anna", "Berg"},
        {"a field over the deletion flag", {0, 6, 14}, "Anna", "Berg"},
        {"offsets 0 (dBase)", {0, 0, 0}, "Anna", "Berg"},
        {"sound offsets in another order", {1, 14, 6}, "Berg", "Anna"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DbfWriter w({{QByteArray("ID\0\x7f\x01junk", 9), 'N', 5}, {"GIVEN", 'C', 8}, {"SURNAME", 'C', 8}});
        w.StoredOffsets = c.stored;
        w.add({"17", "Anna", "Berg"});
        auto db = table(w.bytes(nullptr), {}, false);
        const int id = db->FieldIndex(u"id"), given = db->FieldIndex(u"GIVEN"), surname = db->FieldIndex(u"surname");
        EXPECT_EQ(id, 0);
        EXPECT_EQ(db->AsInteger(id), 17);
        EXPECT_EQ(s(db->AsString(given)), c.given);
        EXPECT_EQ(s(db->AsString(surname)), c.surname);
    }
}

// The language driver (header byte 29) names the code page of every text and memo; none, or one not known,
// is windows-1252.
TEST(FoxProDB, LanguageDriverNamesTheCodePage)
{
    struct Case {
        uint8_t driver;
        QByteArray bytes;
        const char *text;
    };
    const std::vector<Case> cases{
        {0xC9, "\xe0\xec\xe1\xf3\xeb\xe0\xf2\xee\xf0\xed\xee", "амбулаторно"}, // windows-1251
        {0xC9, "\x8d\xe8\xea\xee\xeb\xe0", "Ќикола"},                           // 141 is a letter there
        {0xC8, "\xa3\xf3" "d\x9f", "Łódź"},                                    // windows-1250
        {0xCB, "\xc5\xeb\xdd\xed\xe7", "Ελένη"},                               // windows-1253
        {0x65, "\x8f\xf1\xe2\xe0", "Пётр"},                                    // DOS 866
        {0x26, "\x8f\xf1\xe2\xe0", "Пётр"},                                    // DOS 866, older id
        {0x64, "\xe6\x9c" "astn\xec", "Šťastný"},                              // DOS 852
        {0x02, "M\x81ller", "Müller"},                                         // DOS 850
        {0x01, "M\x81ller", "Müller"},                                         // DOS 437
        {0x03, "\x8cuvre \x80", "Œuvre €"},                                    // windows-1252
        {0x57, "\x8cuvre \x80", "Œuvre €"},                                    // windows-1252 (ANSI)
        {0x00, "\x8cuvre \x80", "Œuvre €"},                                    // none named
        {0xFE, "\x8cuvre \x80", "Œuvre €"},                                    // not known
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "driver 0x" << std::hex << int(c.driver));
        DbfWriter w({{"NAME", 'C', 20}, {"NOTE", 'M', 10}});
        w.LanguageDriver = c.driver;
        w.add({c.bytes, c.bytes + "\x8d\n" + c.bytes});
        FptWriter memo;
        const QByteArray dbf = w.bytes(&memo);
        auto db = table(dbf, memo.bytes());
        EXPECT_EQ(s(db->AsString(0)), c.text);
        EXPECT_EQ(s(db->MemoAsString(1)), std::string(c.text) + " " + c.text);
    }
}
