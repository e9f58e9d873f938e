// The topic editor's construction: widgets, actions, menus and tool bars, the header layout, and what is
// read from and written to the preferences.

#include "workspace/editor/Editor.h"

#include "store/Config.h"
#include "store/DataFile.h"
#include "store/DocumentPanes.h"
#include "store/WFXml.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/Preferences.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/editor/EditorActions.h"
#include "workspace/editor/Organizer.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/editor/WritingTips.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Outline pane width in pixels when the preferences hold none. FormCreate raises any stored width
// below MinOrganizerWidth to that floor, which is also the panel's minimum width, so the pane can
// never be narrower than 50.
constexpr int DesignedOrganizerWidth = 225;
constexpr int MinOrganizerWidth = 50;

// Header strip geometry: a margin around everything, rows of one line each, labels left of their boxes.
constexpr int Margin = 5;
// The strip's fixed height in CreateWidgets is two margins, three rows and two gaps. With 24-pixel
// rows that is 5 + 72 + 8 + 5 = 90.
constexpr int RowGap = 4;
// Width shared by the category and status boxes, which LayoutHeader pins to the strip's right edge
// whatever the window width.
constexpr int CategoryWidth = 200;

// The tool bars' pictures, drawn here: the desktop's icon theme may have none of them.
QIcon drawnIcon(const std::function<void(QPainter &)> &Draw)
{
    // The pixmap is 32x32 and the painter is scaled by 2, so every lambda draws in a 16x16 space
    // while the icon keeps double the pixels.
    QPixmap pixmap(32, 32);
    // A new QPixmap's contents are undefined; the fill makes whatever the lambda leaves unpainted
    // transparent.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so painting has ended before the pixmap is turned
        // into an icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(2, 2);
        Draw(painter);
    }
    return QIcon(pixmap);
}

// One letter centred in the 16x16 space in a 14-pixel serif font, with bold, italic and underline
// set from the flags.
QIcon letterIcon(const QString &Letter, bool Bold, bool Italic, bool Underline)
{
    // Capturing by reference is sound because drawnIcon calls the lambda before it returns.
    return drawnIcon([&](QPainter &p) {
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(14);
        font.setBold(Bold);
        font.setItalic(Italic);
        font.setUnderline(Underline);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, Letter);
    });
}

QIcon alignIcon(Qt::Alignment Alignment)
{
    return drawnIcon([&](QPainter &p) {
        p.setPen(QPen(Qt::black, 1.5));
        const int lengths[] = {14, 9, 14, 9};
        for (int i = 0; i < 4; ++i) {
            const int len = lengths[i];
            const int x = Alignment == Qt::AlignLeft ? 1 : Alignment == Qt::AlignRight ? 15 - len : (16 - len) / 2;
            const qreal y = 2.5 + i * 3.5;
            p.drawLine(QPointF(x, y), QPointF(x + len, y));
        }
    });
}

// Tags the widget with its help context number as the dynamic property helpContext.
void setHelp(QWidget *Widget, int Context)
{
    Widget->setProperty("helpContext", Context);
}

// One side of the splitter: a panel holding its tool bar (groups of actions between separators) and its
// caption; the caller adds the pane's own widget below them.
struct TPaneStrip {
    QWidget *Panel;
    QVBoxLayout *Layout;
    QToolBar *ToolBar;
    QLabel *Label;
};

// The panel is made a child of the splitter, which adds it as its next pane. The call order
// therefore decides the pane index; CreateWidgets relies on the outline pane being index 0.
TPaneStrip paneStrip(QSplitter *Splitter, const char *PanelName, int PanelHelp, const char *ToolBarName,
                     std::initializer_list<std::initializer_list<QAction *>> Groups, const QString &Caption,
                     const char *LabelName, int LabelHelp)
{
    TPaneStrip strip;
    strip.Panel = new QWidget(Splitter);
    strip.Panel->setObjectName(QString::fromLatin1(PanelName));
    setHelp(strip.Panel, PanelHelp);
    strip.Layout = new QVBoxLayout(strip.Panel);
    // No margins and no spacing, so the tool bar, caption and pane widget sit flush one below the
    // other.
    strip.Layout->setContentsMargins(0, 0, 0, 0);
    strip.Layout->setSpacing(0);
    strip.ToolBar = new QToolBar(strip.Panel);
    strip.ToolBar->setObjectName(QString::fromLatin1(ToolBarName));
    strip.ToolBar->setIconSize(QSize(16, 16));
    // A separator goes only between groups. Two groups give one separator, and none comes before
    // the first group.
    bool first = true;
    for (const std::initializer_list<QAction *> &group : Groups) {
        if (!first)
            strip.ToolBar->addSeparator();
        first = false;
        for (QAction *action : group)
            strip.ToolBar->addAction(action);
    }
    strip.Layout->addWidget(strip.ToolBar);
    strip.Label = new QLabel(Caption, strip.Panel);
    strip.Label->setObjectName(QString::fromLatin1(LabelName));
    setHelp(strip.Label, LabelHelp);
    strip.Layout->addWidget(strip.Label);
    return strip;
}

// The filter of every picture format Qt's image plugins read: one entry with them all, then one per format.
QString pictureFilter()
{
    QStringList patterns;
    QStringList entries;
    // Each format name gives one pattern and one entry. For example, png gives "*.png" and "PNG
    // (*.png)".
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString f = QString::fromLatin1(format).toLower();
        patterns << QStringLiteral("*.") + f;
        entries << QStringLiteral("%1 (*.%2)").arg(f.toUpper(), f);
    }
    QStringList filter;
    // The first entry gathers all patterns, as in "All Pictures (*.bmp *.png)". With no formats it
    // is just "All Pictures ()". The ";;" join is the separator between filters in Qt file
    // dialogs.
    filter << QStringLiteral("All Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
    filter << entries;
    return filter.join(QStringLiteral(";;"));
}
} // namespace

// Both pointers are stored before FormCreate runs, because it reads FDataFile for styles,
// categories and the history type. A null data file is allowed: FormCreate then uses a default
// config, and the age box is disabled.
TfrmEditor::TfrmEditor(TWFDataFile *ADataFile, TTopicListOps *List, QWidget *parent)
    : QDialog(parent)
    , FDataFile(ADataFile)
    , FList(List)
{
    setObjectName(QStringLiteral("frmEditor"));
    FormCreate();
}

TfrmEditor::~TfrmEditor()
{
    // FormDestroy comes first, while actLiveSpell and pnlOrganizer still exist, because it reads
    // their state into the preferences.
    guarded([this] { FormDestroy(); });
    // Nothing may call back into the editor once only its QDialog part is left: the widgets go while it is
    // still whole, and the application's focus signal no longer reaches it.
    disconnect(qApp, nullptr, this, nullptr);
    // The timer is stopped before the widgets go, so a pending zero-delay update cannot run
    // UpdateModified against deleted widgets.
    FUpdateTimer->stop();
    // Only direct child widgets are deleted here, and their own children go with them. The actions
    // and the timer are not widgets, so they stay until QObject's destructor.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Deleting the widgets can emit document or model signals wired to ScheduleUpdate. Stopping
    // the timer again keeps it from firing into the half-destroyed dialog.
    FUpdateTimer->stop();
}

void TfrmEditor::CreateActions()
{
    // A window-context shortcut works wherever focus is inside this window. A tag of -1 stores no
    // data; otherwise the tag goes into QAction::data, where handlers read it back.
    auto make = [this](const QString &caption, const char *name, const QKeySequence &shortcut = {}, int tag = -1) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (tag >= 0)
            action->setData(tag);
        // Commands not wired yet stay visible but disabled; those that work are enabled where wired.
        action->setEnabled(false);
        return action;
    };
    // Icons from the current widget style, used where the style has a fitting standard picture.
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

    actFileSave = make(QStringLiteral("&Save"), "actFileSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    actFileSave->setIcon(icon(QStyle::SP_DialogSaveButton));
    actFilePrint = make(QStringLiteral("&Print..."), "actFilePrint", QKeySequence(Qt::CTRL | Qt::Key_P));
    actFilePrintPreview = make(QStringLiteral("Print Pre&view..."), "actFilePrintPreview");
    actFilePrinterSetup = make(QStringLiteral("Printer Se&tup"), "actFilePrinterSetup");
    actFileSavePDF = make(QStringLiteral("Save to PDF File..."), "actFileSavePDF");
    actFileSaveRTF = make(QStringLiteral("Save to RTF File..."), "actFileSaveRTF");
    actFileClose = make(QStringLiteral("E&xit"), "actFileClose");

    actEditUndo = make(QStringLiteral("&Undo"), "actEditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    actEditRedo = make(QStringLiteral("&Redo"), "actEditRedo", QKeySequence(Qt::CTRL | Qt::Key_Y));
    actEditCut = make(QStringLiteral("Cut"), "actEditCut", QKeySequence(Qt::CTRL | Qt::Key_X));
    actEditCopy = make(QStringLiteral("&Copy"), "actEditCopy", QKeySequence(Qt::CTRL | Qt::Key_C));
    actEditPaste = make(QStringLiteral("&Paste"), "actEditPaste", QKeySequence(Qt::CTRL | Qt::Key_V));
    actEditSelectAll = make(QStringLiteral("Select &All"), "actEditSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A));
    actEditFind = make(QStringLiteral("Find..."), "actEditFind", QKeySequence(Qt::CTRL | Qt::Key_F));
    actEditFind->setIcon(QIcon(QStringLiteral(":/images/search.svg")));
    actEditFindNext = make(QStringLiteral("Find Next"), "actEditFindNext", QKeySequence(Qt::Key_F3));
    actEditFindReplace = make(QStringLiteral("Replace..."), "actEditFindReplace", QKeySequence(Qt::CTRL | Qt::Key_H));

    actFormatStyles = make(QStringLiteral("&Font Styles..."), "actFormatStyles");
    actFormatBold = make(QStringLiteral("Bold"), "actFormatBold", QKeySequence(Qt::CTRL | Qt::Key_B), 0);
    actFormatItalic = make(QStringLiteral("Italic"), "actFormatItalic", QKeySequence(Qt::CTRL | Qt::Key_I), 1);
    actFormatUnderline = make(QStringLiteral("Underline"), "actFormatUnderline", QKeySequence(Qt::CTRL | Qt::Key_U), 2);
    actFormatStrikeout = make(QStringLiteral("Strikeout"), "actFormatStrikeout", {}, 3);
    // The style and alignment actions are checkable so their menu items and buttons can show the
    // current state.
    for (QAction *action : {actFormatBold, actFormatItalic, actFormatUnderline, actFormatStrikeout})
        action->setCheckable(true);
    actFormatLeft = make(QStringLiteral("Align &Left"), "actFormatLeft", QKeySequence(Qt::CTRL | Qt::Key_L), 0);
    actFormatCenter = make(QStringLiteral("Align &Center"), "actFormatCenter", QKeySequence(Qt::CTRL | Qt::Key_E), 1);
    actFormatRight = make(QStringLiteral("Align &Right"), "actFormatRight", QKeySequence(Qt::CTRL | Qt::Key_R), 2);
    // Alt+F in the Format menu belongs to Font Styles.
    actFormatFull = make(QStringLiteral("Align F&ull"), "actFormatFull", {}, 3);
    for (QAction *action : {actFormatLeft, actFormatCenter, actFormatRight, actFormatFull})
        action->setCheckable(true);

    actInsertPicture = make(QStringLiteral("Insert Picture"), "actInsertPicture");
    actInsertFile = make(QStringLiteral("Insert File"), "actInsertFile", QKeySequence(Qt::CTRL | Qt::Key_O));
    actInsertHorizontalLine = make(QStringLiteral("Horizontal Line"), "actInsertHorizontalLine");
    actInsertPageBreak = make(QStringLiteral("Insert Page Break"), "actInsertPageBreak");
    actInsertRemovePageBreak = make(QStringLiteral("Remove Page Break"), "actInsertRemovePageBreak");

    actToolsSpellCheck = make(QStringLiteral("&Spell Check..."), "actToolsSpellCheck", QKeySequence(Qt::Key_F7));
    actToolsThesaurus =
        make(QStringLiteral("&Thesaurus..."), "actToolsThesaurus", QKeySequence(Qt::SHIFT | Qt::Key_F7));
    actToolsReadability = make(QStringLiteral("&Readability Check..."), "actToolsReadability");
    actWritingTips = make(QStringLiteral("&Writing Tips"), "actWritingTips");
    actWritingTips->setCheckable(true);
    actLiveSpell = make(QStringLiteral("&Live Spell Check"), "actLiveSpell");
    actLiveSpell->setCheckable(true);
    actSpellCheckConfigure = make(QStringLiteral("&Configure Spell Check"), "actSpellCheckConfigure");

    // The add actions carry 0 or 1. The handler at the Add Item wiring treats 1 as "add a subitem"
    // and 0 as "add an item at the same level".
    actOrganizerAddItem = make(QStringLiteral("Add Item"), "actOrganizerAddItem", {}, 0);
    actOrganizerAddSubitem = make(QStringLiteral("Add Subitem"), "actOrganizerAddSubitem", {}, 1);
    // The move actions carry TOutlineMove values as ints, which their handler casts back.
    actOrganizerMoveLeft = make(QStringLiteral("Move Items Left"), "actOrganizerMoveLeft", {}, omLeft);
    actOrganizerMoveRight = make(QStringLiteral("Move Items Right"), "actOrganizerMoveRight", {}, omRight);
    actOrganizerMoveUp = make(QStringLiteral("Move Items Up"), "actOrganizerMoveUp", {}, omUp);
    actOrganizerMoveDown = make(QStringLiteral("Move Items Down"), "actOrganizerMoveDown", {}, omDown);
    actOrganizerMoveLeft->setIcon(icon(QStyle::SP_ArrowLeft));
    actOrganizerMoveRight->setIcon(icon(QStyle::SP_ArrowRight));
    actOrganizerMoveUp->setIcon(icon(QStyle::SP_ArrowUp));
    actOrganizerMoveDown->setIcon(icon(QStyle::SP_ArrowDown));

    actFormatBold->setIcon(letterIcon(QStringLiteral("B"), true, false, false));
    actFormatItalic->setIcon(letterIcon(QStringLiteral("I"), false, true, false));
    actFormatUnderline->setIcon(letterIcon(QStringLiteral("U"), false, false, true));
    actFormatLeft->setIcon(alignIcon(Qt::AlignLeft));
    actFormatCenter->setIcon(alignIcon(Qt::AlignHCenter));
    actFormatRight->setIcon(alignIcon(Qt::AlignRight));
    // The pictures below are drawn in the 16x16 space drawnIcon sets up, with half-pixel
    // coordinates for one-pixel outlines.
    actFilePrint->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    }));
    actEditCut->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1.2));
        p.drawLine(QPointF(4, 2), QPointF(11, 11));
        p.drawLine(QPointF(12, 2), QPointF(5, 11));
        p.drawEllipse(QPointF(4, 12.5), 2.2, 2.2);
        p.drawEllipse(QPointF(12, 12.5), 2.2, 2.2);
    }));
    actEditCopy->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
    }));
    actEditPaste->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(QColor(200, 160, 90));
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 6.5, 8, 8));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(5.5, 1.5, 4, 2));
    }));
    actInsertPicture->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(QColor(170, 210, 240));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(70, 140, 70));
        p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(7, 6), QPointF(11, 13)}));
        p.setBrush(QColor(240, 200, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(11.5, 5.5), 1.8, 1.8);
    }));
    actInsertFile->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    actInsertHorizontalLine->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
        p.drawLine(QPointF(3, 12.5), QPointF(13, 12.5));
    }));
    actToolsSpellCheck->setIcon(drawnIcon([](QPainter &p) {
        QFont font;
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 16, 9), Qt::AlignCenter, QStringLiteral("abc"));
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 11), QPointF(7, 14), QPointF(13, 8)}));
    }));
    actToolsThesaurus->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(QColor(150, 60, 60));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(Qt::white);
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(2, 1, 12, 14), Qt::AlignCenter, QStringLiteral("Th"));
    }));
    actToolsReadability->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(60, 120, 200), QColor(60, 170, 90), QColor(220, 150, 40)};
        const int heights[] = {6, 11, 8};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            // Three bars with bottoms at y 15. For example, the middle bar, 11 high, sits at x 6.5
            // and reaches up to y 4.
            p.drawRect(QRectF(2 + i * 4.5, 15 - heights[i], 3.5, heights[i]));
        }
    }));
    actWritingTips->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(QPen(QColor(120, 100, 0), 1));
        p.setBrush(QColor(255, 225, 80));
        p.drawEllipse(QPointF(8, 6.5), 4.8, 4.8);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(5.5, 11.5, 5, 3));
    }));
    actOrganizerAddItem->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(QPen(QColor(0, 110, 0), 2.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    }));
    actOrganizerAddSubitem->setIcon(drawnIcon([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.drawPolyline(QPolygonF({QPointF(2.5, 1), QPointF(2.5, 10.5), QPointF(6, 10.5)}));
        p.setPen(QPen(QColor(0, 110, 0), 2.2));
        p.drawLine(QPointF(11, 6), QPointF(11, 15));
        p.drawLine(QPointF(6.5, 10.5), QPointF(15.5, 10.5));
    }));

    // What works in this window by itself: the other commands are wired by their own units.
    for (QAction *action : {actFileClose, actWritingTips, actLiveSpell, actOrganizerAddItem, actOrganizerAddSubitem})
        action->setEnabled(true);

    connect(actFileSave, &QAction::triggered, this, guard([this] { actFileSaveExecute(); }));
    connect(actFileClose, &QAction::triggered, this, guard([this] { close(); }));
    // Unlike most commands, Insert File is both enabled and handled inside this window.
    actInsertFile->setEnabled(true);
    connect(actInsertFile, &QAction::triggered, this, guard([this] { actInsertFileExecute(); }));
    // Only the rich text pane is undone. With focus anywhere else the command does nothing.
    connect(actEditUndo, &QAction::triggered, this, guard([this] {
                if (Compose->hasFocus())
                    Compose->undo();
            }));
    connect(actEditRedo, &QAction::triggered, this, guard([this] {
                if (Compose->hasFocus())
                    Compose->redo();
            }));
    // Each lambda captures its own action, so one handler serves both; the outline change is
    // followed by a request for a state refresh.
    for (QAction *action : {actOrganizerAddItem, actOrganizerAddSubitem})
        connect(action, &QAction::triggered, this, guard([this, action] {
                    Organizer->AddItem(action->data().toInt() == 1);
                    ScheduleUpdate();
                }));
    for (QAction *action : {actOrganizerMoveLeft, actOrganizerMoveRight, actOrganizerMoveUp, actOrganizerMoveDown})
        connect(action, &QAction::triggered, this, guard([this, action] {
                    Organizer->MoveItems(TOutlineMove(action->data().toInt()));
                    ScheduleUpdate();
                }));
    connect(actWritingTips, &QAction::triggered, this, guard([this](bool checked) {
                // While shown the tips stay above the editor; hidden, they are an ordinary window again.
                WritingTips->setWindowFlag(Qt::WindowStaysOnTopHint, checked);
                // Changing a window flag on a visible window makes Qt hide it. The visibility is
                // therefore set after the flag, so showing the tips really shows them.
                WritingTips->setVisible(checked);
            }));
}

void TfrmEditor::CreateMenus()
{
    // CreateWidgets installs this menu bar and ToolBar into the dialog's layout, so CreateMenus
    // must run before it.
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    setHelp(MenuBar, EditorHelp::MenuBar);

    mnuFile = MenuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actFileSave);
    mnuFile->addSeparator();
    mnuFile->addAction(actFilePrint);
    mnuFile->addAction(actFilePrintPreview);
    mnuFile->addAction(actFilePrinterSetup);
    mnuFile->addSeparator();
    mnuFile->addAction(actFileSavePDF);
    mnuFile->addAction(actFileSaveRTF);
    mnuFile->addSeparator();
    mnuFile->addAction(actFileClose);

    mnuEdit = MenuBar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->addAction(actEditUndo);
    mnuEdit->addAction(actEditRedo);
    mnuEdit->addSeparator();
    mnuEdit->addAction(actEditCut);
    mnuEdit->addAction(actEditCopy);
    mnuEdit->addAction(actEditPaste);
    mnuEdit->addAction(actEditSelectAll);
    mnuEdit->addSeparator();
    mnuEdit->addAction(actEditFind);
    mnuEdit->addAction(actEditFindNext);
    mnuEdit->addAction(actEditFindReplace);

    // The mnemonic is on the o because Alt+F already opens File.
    mnuFormat = MenuBar->addMenu(QStringLiteral("F&ormat"));
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormat->addAction(actFormatStyles);
    mnuFormat->addSeparator();
    for (QAction *action : {actFormatBold, actFormatItalic, actFormatUnderline, actFormatStrikeout})
        mnuFormat->addAction(action);
    mnuFormat->addSeparator();
    for (QAction *action : {actFormatLeft, actFormatCenter, actFormatRight, actFormatFull})
        mnuFormat->addAction(action);

    mnuInsert = MenuBar->addMenu(QStringLiteral("&Insert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuInsert->addAction(actInsertPicture);
    mnuInsert->addAction(actInsertFile);
    mnuInsert->addAction(actInsertHorizontalLine);
    mnuInsert->addSeparator();
    mnuInsert->addAction(actInsertPageBreak);
    mnuInsert->addAction(actInsertRemovePageBreak);

    mnuTools = MenuBar->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuTools->addAction(actToolsSpellCheck);
    mnuTools->addAction(actToolsThesaurus);
    mnuTools->addAction(actLiveSpell);
    mnuTools->addAction(actSpellCheckConfigure);
    mnuTools->addSeparator();
    mnuTools->addAction(actToolsReadability);
    mnuTools->addAction(actWritingTips);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    setHelp(ToolBar, EditorHelp::ToolBar);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(actFileSave);
    // Save shows its caption beside its picture.
    if (auto *button = ToolBar->widgetForAction(actFileSave))
        if (auto *tool = qobject_cast<QToolButton *>(button))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addSeparator();
    ToolBar->addAction(actFilePrint);
    ToolBar->addSeparator();
    ToolBar->addAction(actEditCut);
    ToolBar->addAction(actEditCopy);
    ToolBar->addAction(actEditPaste);
    ToolBar->addSeparator();
    ToolBar->addAction(actEditFind);
}

void TfrmEditor::CreateWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // As the layout's menu bar it sits above everything and outside the layout's rows.
    layout->setMenuBar(MenuBar);
    layout->addWidget(ToolBar);

    // Header strip: placed by hand on every resize (LayoutHeader).
    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    setHelp(pnlInfo, EditorHelp::Header);
    // The header's labels and boxes have no layout; LayoutHeader positions each one by hand.
    auto label = [this](const QString &caption, const char *name) {
        auto *l = new QLabel(caption, pnlInfo);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Alt+T belongs to the Tools menu.
    lblTitle = label(QStringLiteral("Tit&le:"), "lblTitle");
    txtTitle = new QLineEdit(pnlInfo);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    // The buddy makes the label's mnemonic move focus into the box.
    lblTitle->setBuddy(txtTitle);
    lblDate = label(QStringLiteral("&Date:"), "lblDate");
    txtDate = new TFlexEdit(pnlInfo);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->SetInputFormats({ffDates});
    txtDate->SetForceContinuous(false);
    lblDate->setBuddy(txtDate);
    lblAge = label(QStringLiteral("A&ge:"), "lblAge");
    txtAge = new TFlexEdit(pnlInfo);
    txtAge->setObjectName(QStringLiteral("txtAge"));
    txtAge->SetInputFormats({ffAges});
    txtAge->SetForceContinuous(false);
    lblAge->setBuddy(txtAge);
    // An empty, hidden label. FormCreate shows it in place of the age box and its label for family
    // histories.
    lblFamilyAge = label(QString(), "lblFamilyAge");
    lblFamilyAge->hide();
    lblCategory = label(QStringLiteral("&Category:"), "lblCategory");
    cbxCategory = new TCategoryComboBox(pnlInfo);
    cbxCategory->setObjectName(QStringLiteral("cbxCategory"));
    cbxCategory->SetShowAll(false);
    cbxCategory->SetShowEdit(true);
    lblCategory->setBuddy(cbxCategory);
    lblStatus = label(QStringLiteral("&Status:"), "lblStatus");
    cbxStatus = new TStatusComboBox(pnlInfo);
    cbxStatus->setObjectName(QStringLiteral("cbxStatus"));
    lblStatus->setBuddy(cbxStatus);
    // The row height is the title box's size hint, the same value LayoutHeader uses, so the fixed
    // height and the row positions agree.
    const int row = txtTitle->sizeHint().height();
    pnlInfo->setFixedHeight(Margin + 3 * row + 2 * RowGap + Margin);
    // No layout manages the strip, so this filter is what makes eventFilter rerun LayoutHeader
    // whenever the strip is resized.
    pnlInfo->installEventFilter(this);
    layout->addWidget(pnlInfo);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // With collapsing off and the organizer's 50-pixel minimum, neither pane can be dragged away
    // entirely.
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter, 1);

    // Outline pane: tool bar, label, tree.
    const TPaneStrip organizer =
        paneStrip(Splitter, "pnlOrganizer", EditorHelp::OrganizerPane, "tbOrganizer",
                  {{actOrganizerAddItem, actOrganizerAddSubitem},
                   {actOrganizerMoveLeft, actOrganizerMoveRight, actOrganizerMoveUp, actOrganizerMoveDown}},
                  QStringLiteral("Organizer"), "lblOrganizer", EditorHelp::OrganizerLabel);
    pnlOrganizer = organizer.Panel;
    pnlOrganizer->setMinimumWidth(MinOrganizerWidth);
    tbOrganizer = organizer.ToolBar;
    lblOrganizer = organizer.Label;
    Organizer = new TfrmOrganizer(pnlOrganizer);
    Organizer->setObjectName(QStringLiteral("Organizer"));
    organizer.Layout->addWidget(Organizer, 1);

    // Composer pane: tool bar, label, rich text.
    const TPaneStrip composer =
        paneStrip(Splitter, "pnlComposer", EditorHelp::ComposerPane, "tbComposer",
                  {{actFormatBold, actFormatItalic, actFormatUnderline},
                   {actFormatLeft, actFormatCenter, actFormatRight},
                   {actInsertPicture, actInsertFile, actInsertHorizontalLine},
                   {actToolsSpellCheck, actToolsThesaurus, actToolsReadability, actWritingTips}},
                  QStringLiteral("Composer"), "lblComposer", EditorHelp::ComposerLabel);
    pnlComposer = composer.Panel;
    tbComposer = composer.ToolBar;
    lblComposer = composer.Label;
    Compose = new TRichEdit(pnlComposer);
    Compose->setObjectName(QStringLiteral("Compose"));
    Compose->setStyleSheetObject(&Style);
    // The composer pane's widget takes all the height left below its tool bar and caption.
    composer.Layout->addWidget(Compose, 1);
    PopUpComposer = new QMenu(Compose);
    PopUpComposer->setObjectName(QStringLiteral("PopUpComposer"));
    Compose->setContextMenuPolicy(Qt::CustomContextMenu);
    // Commands fills the menu for the clicked position, and it is shown only when that leaves
    // something in it. The position of a scroll area's context request is in viewport coordinates,
    // so it is mapped from the viewport, not from Compose.
    connect(Compose, &QWidget::customContextMenuRequested, this, guard([this](const QPoint &pos) {
                Commands->PopUpComposerPopup(pos);
                if (!PopUpComposer->isEmpty())
                    PopUpComposer->popup(Compose->viewport()->mapToGlobal(pos));
            }));

    // Both pane captions become bold bars in the palette's mid colour with bright text.
    for (QLabel *bar : {lblOrganizer, lblComposer}) {
        bar->setAutoFillBackground(true);
        bar->setBackgroundRole(QPalette::Mid);
        bar->setForegroundRole(QPalette::BrightText);
        bar->setContentsMargins(4, 2, 4, 2);
        QFont font = bar->font();
        font.setBold(true);
        bar->setFont(font);
    }
    // Stretch factors follow pane order: the outline pane keeps its width when the window resizes,
    // and the composer takes the difference.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
}

void TfrmEditor::FormCreate()
{
    setHelp(this, EditorHelp::Window);
    setMinimumSize(400, 400);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(760, 560);

    // The order matters. Menus and tool bars add the actions, and CreateWidgets lays out MenuBar
    // and ToolBar and puts the actions into the pane tool bars.
    CreateActions();
    CreateMenus();
    CreateWidgets();

    // 1. The style sheet is the project's, without the document styles; searches start with the find dialog.
    if (FDataFile && FDataFile->Config())
        BuildStyles(Style, *FDataFile->Config(), false);
    else
        BuildStyles(Style, TWFConfig(nullptr), false);
    // The document's default font and the typing format both come from style 0, so new and empty
    // text starts in the base style.
    Compose->document()->setDefaultFont(Style.CharFormat(0).font());
    Compose->setCurrentCharFormat(Style.CharFormat(0));
    StyleEmptyPane();
    SearchDialog = dlgFindText;
    StatusTouched = false;

    // 2. Placement.
    if (Preferences)
        Preferences->RestoreWindow(this, Qt::WindowNoState, width(), height());

    // 3. The outline pane's width.
    int organizerWidth = DesignedOrganizerWidth;
    if (Preferences)
        organizerWidth = Preferences->GetInteger(QStringLiteral("OrganizerWidth"), DesignedOrganizerWidth);
    // A stored 30 becomes 50. In a 760-wide window the designed 225 gives sizes {225, 535}, and
    // the composer's share is never asked below 100.
    organizerWidth = std::max(organizerWidth, MinOrganizerWidth);
    Splitter->setSizes({organizerWidth, std::max(width() - organizerWidth, 100)});

    // 4. Live spelling starts only when the window is shown; its switch comes from the preferences.
    actLiveSpell->setChecked(Preferences ? Preferences->GetBool(QStringLiteral("LiveSpelling"), true) : true);

    // 5. The print object.
    Print = new TRVPrintEnhanced(this);
    Print->setObjectName(QStringLiteral("Print"));
    // Equal 20 mm margins on all four sides.
    Print->LeftMarginMM = Print->RightMarginMM = Print->TopMarginMM = Print->BottomMarginMM = 20;

    // 6. The document format over the pane and the outline.
    Composer = std::make_unique<TWFRichPane>(Compose->document(), &Style);
    WFXmlInterface = std::make_unique<TWFXml>();
    WFXmlInterface->Composer = Composer.get();
    WFXmlInterface->Organizer = &Organizer->outline();

    // 7. Caption and state.
    SetDefaultCaption(QStringLiteral("Edit Topic"));
    // Nothing is modified yet, because no topic has been loaded.
    Modified = false;

    // 8. Categories of the open project.
    if (FDataFile)
        cbxCategory->SetDataFile(FDataFile);

    // 9. The age boxes by the kind of history.
    const TWFConfig *config = FDataFile ? FDataFile->Config() : nullptr;
    // Family histories show the family-age label instead of the age box. Otherwise ages can only
    // be entered when a config with a non-empty birthdate exists; with no data file the box is
    // disabled.
    if (config && config->HistoryType == htFamily) {
        lblFamilyAge->show();
        txtAge->hide();
        lblAge->hide();
    } else {
        txtAge->setEnabled(config && !IsFlexDateEmpty(config->Birthdate));
    }

    // 10. Pictures that can be inserted.
    dlgInsertPicture.Title = QStringLiteral("Insert Picture from File");
    // The filter lists every picture format the installed image plugins can read.
    dlgInsertPicture.Filter = pictureFilter();
    // The editing commands, over the pane, the outline and the dialogs above.
    Commands = new TEditorActions(this);

    // 11. Header layout, no topic yet, the writing tips hidden.
    LayoutHeader();
    Topic = nullptr;
    TopicID = 0;
    // The tips have this dialog as parent. The filter on them keeps actWritingTips checked exactly
    // while they are shown, even when they are closed by other means than the action.
    WritingTips = new TfrmWritingTips(this);
    WritingTips->setObjectName(QStringLiteral("WritingTips"));
    WritingTips->hide();
    WritingTips->installEventFilter(this);

    // The handlers. Qt has no idle time: every change that can alter the state asks for one update.
    FUpdateTimer = new QTimer(this);
    FUpdateTimer->setSingleShot(true);
    FUpdateTimer->setInterval(0);
    connect(FUpdateTimer, &QTimer::timeout, this, guard([this] { UpdateModified(); }));
    // These handlers only ask for an update and do no work themselves.
    connect(Compose->document(), &QTextDocument::modificationChanged, this, [this] { ScheduleUpdate(); });
    connect(Compose->document(), &QTextDocument::contentsChanged, this, [this] { ScheduleUpdate(); });
    connect(Compose->document(), &QTextDocument::undoAvailable, this, [this] { ScheduleUpdate(); });
    connect(Compose->document(), &QTextDocument::redoAvailable, this, [this] { ScheduleUpdate(); });
    QStandardItemModel *model = Organizer->model();
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { ScheduleUpdate(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { ScheduleUpdate(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { ScheduleUpdate(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { ScheduleUpdate(); });
    connect(Organizer->Tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ScheduleUpdate(); });
    // This connection reaches outside the dialog, so the destructor cuts it before tearing down
    // the widgets.
    connect(qApp, &QApplication::focusChanged, this, [this] { ScheduleUpdate(); });
    connect(txtTitle, &QLineEdit::textChanged, this, guard([this] { txtTitleChange(); }));
    // The flex edit callbacks pass their sender, which is ignored here.
    txtDate->OnChange = [this](QObject *) { guarded([this] { txtDateChange(); }); };
    txtDate->OnExit = [this](QObject *) { guarded([this] { txtDateExit(); }); };
    txtAge->OnChange = [this](QObject *) { guarded([this] { txtAgeChange(); }); };
    txtAge->OnExit = [this](QObject *) { guarded([this] { txtAgeExit(); }); };
    // These filters turn focus-in on the date and age boxes into txtDateEnter and txtAgeEnter.
    txtDate->installEventFilter(this);
    txtAge->installEventFilter(this);
    cbxStatus->OnChange = [this](QObject *) { guarded([this] { cbxStatusClick(); }); };
    cbxCategory->OnChange = [this](QObject *) { ScheduleUpdate(); };
    cbxCategory->OnEditCategoriesClick = [this](QObject *) { guarded([this] { cbxCategoryEditCategories(); }); };
    // Connected after the box's own handler, so this runs once the box has refilled itself.
    connect(cbxCategory, &QComboBox::activated, this, guard([this] {
                // std::exchange reads and clears the flag in one step, so AfterEditCategories runs
                // once for each time the flag was set.
                if (std::exchange(FCategoriesEdited, false))
                    AfterEditCategories();
            }));

    // This runs last, once every widget and action it may touch exists.
    UpdateActions();
}

// Example: a 600-wide strip, 40-pixel left labels, 60-pixel right labels and 24-pixel rows. The
// title box starts at 50 and is 545 wide; the category box starts at 395 with its label at 330.
// The date and age boxes are 330 - 5 - 50 = 275 wide, and the rows sit at y 5, 33 and 61.
void TfrmEditor::LayoutHeader()
{
    // The title stretches to the strip's right edge; category and status keep their width at the right with
    // their labels beside them; date and age share what is left of the category label.
    const int w = pnlInfo->width();
    const int row = txtTitle->sizeHint().height();
    const QFontMetrics metrics(lblTitle->font());
    int labelWidth = 0;
    for (QLabel *label : {lblTitle, lblDate, lblAge})
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label->text().remove(QLatin1Char('&'))) + 2);
    int rightLabelWidth = 0;
    for (QLabel *label : {lblCategory, lblStatus})
        rightLabelWidth = std::max(rightLabelWidth, metrics.horizontalAdvance(label->text().remove(QLatin1Char('&'))) + 2);
    const int y1 = Margin, y2 = y1 + row + RowGap, y3 = y2 + row + RowGap;
    const int boxLeft = Margin + labelWidth + Margin;
    lblTitle->setGeometry(Margin, y1, labelWidth, row);
    // The 10-pixel floor keeps widths positive when the strip is narrower than its fixed parts.
    txtTitle->setGeometry(boxLeft, y1, std::max(w - Margin - boxLeft, 10), row);
    const int categoryLeft = w - Margin - CategoryWidth;
    const int categoryLabelLeft = categoryLeft - Margin - rightLabelWidth;
    cbxCategory->setGeometry(categoryLeft, y2, CategoryWidth, row);
    lblCategory->setGeometry(categoryLabelLeft, y2, rightLabelWidth, row);
    cbxStatus->setGeometry(categoryLeft, y3, CategoryWidth, row);
    lblStatus->setGeometry(categoryLabelLeft, y3, rightLabelWidth, row);
    const int dateWidth = std::max(categoryLabelLeft - Margin - boxLeft, 10);
    lblDate->setGeometry(Margin, y2, labelWidth, row);
    txtDate->setGeometry(boxLeft, y2, dateWidth, row);
    lblAge->setGeometry(Margin, y3, labelWidth, row);
    txtAge->setGeometry(boxLeft, y3, dateWidth, row);
    // The family-age label runs from the margin to just short of the status label, 320 wide in the
    // 600-pixel example.
    lblFamilyAge->setGeometry(Margin, y3, categoryLabelLeft - 2 * Margin, row);
}

// The header does not depend on this handler; it follows the strip's own resize through
// eventFilter.
void TfrmEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void TfrmEditor::FormDestroy()
{
    // Stores the spelling switch, the outline pane's current width and the window placement that
    // FormCreate reads back next time.
    if (Preferences) {
        Preferences->SetBool(QStringLiteral("LiveSpelling"), actLiveSpell->isChecked());
        Preferences->SetInteger(QStringLiteral("OrganizerWidth"), pnlOrganizer->width());
        Preferences->SaveWindow(this);
    }
    // The pointers are cleared after deletion so nothing later in teardown reaches freed objects
    // through them.
    delete WritingTips;
    WritingTips = nullptr;
    delete Print;
    Print = nullptr;
    // The XML interface goes before the pane wrapper it points to, the reverse of creation order.
    WFXmlInterface.reset();
    Composer.reset();
}

int TfrmEditor::ShowModal()
{
    // Runs the dialog modally and returns exec's result code.
    return exec();
}

void TfrmEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Commands gets its FormShow after the base handling. The header is laid out again now that
    // the strip has its shown width, and one update is queued.
    Commands->FormShow();
    LayoutHeader();
    ScheduleUpdate();
}

bool TfrmEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Every event is handed on to QDialog afterwards, so none is consumed here.
    if (watched == pnlInfo && event->type() == QEvent::Resize)
        LayoutHeader();
    else if (watched == txtDate && event->type() == QEvent::FocusIn)
        guarded([this] { txtDateEnter(); });
    else if (watched == txtAge && event->type() == QEvent::FocusIn)
        guarded([this] { txtAgeEnter(); });
    else if (watched == WritingTips && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        actWritingTips->setChecked(event->type() == QEvent::Show);
    return QDialog::eventFilter(watched, event);
}
