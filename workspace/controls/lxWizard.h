#pragma once
// The wizard control that every wizard of the program is built on: an ordered list of pages of which one
// is shown at a time, and a bar of five buttons (Back, Next, Finish, Cancel, Help) at the bottom. Each page
// says which buttons are visible and enabled, draws a fixed header and leaves the rest of its area to its
// own controls. Page changes run a fixed sequence of events so that wizards can validate, veto and set
// up pages at well-defined moments.
//
// Events are single handlers held in std::function members (like the On... properties of a form), so a
// handler can take an out-parameter such as Stop or ToPage. A button press runs inside guarded(): an
// exception from a handler ends the press and shows the error dialog.
//
// Pages are QWidget children of their wizard (Qt's parent is the owner): deleting the wizard deletes
// its pages. A page deleted on its own leaves its wizard first.

#include "store/Errors.h"

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

class QPainter;
class QProgressBar;
class TlxWizard;
class TlxWizardCustomPage;

enum TlxWizardButtonKind : uint8_t {
    bkBack = 0,
    bkNext = 1,
    bkFinish = 2,
    bkCancel = 3,
    bkHelp = 4,
};

inline constexpr int lxWizardButtonCount = 5;

// A set of button kinds, one bit per kind (bit n = kind n); all five = 31.
class TlxWizardButtonSet
{
public:
    constexpr TlxWizardButtonSet() = default;
    constexpr TlxWizardButtonSet(std::initializer_list<TlxWizardButtonKind> kinds)
    {
        for (TlxWizardButtonKind kind : kinds)
            m_bits |= uint8_t(1u << kind);
    }
    static constexpr TlxWizardButtonSet fromByte(uint8_t bits)
    {
        TlxWizardButtonSet set;
        set.m_bits = bits & 31u;
        return set;
    }
    constexpr uint8_t toByte() const { return m_bits; }
    constexpr bool contains(TlxWizardButtonKind kind) const { return (m_bits >> kind) & 1u; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TlxWizardButtonSet with(TlxWizardButtonKind kind) const { return fromByte(m_bits | (1u << kind)); }
    constexpr TlxWizardButtonSet without(TlxWizardButtonKind kind) const
    {
        return fromByte(m_bits & ~(1u << kind));
    }
    constexpr bool operator==(const TlxWizardButtonSet &) const = default;

private:
    uint8_t m_bits = 0;
};

inline constexpr TlxWizardButtonSet lxAllWizardButtons = TlxWizardButtonSet::fromByte(31);

// Event types. Sender is the page (page events) or the wizard (wizard events).
using TNotifyEvent = std::function<void(QObject *sender)>;
using TlxWizardPageClickEvent = std::function<void(QObject *sender, bool &stop)>;
using TlxWizardPaintPageEvent = std::function<void(QObject *sender, QPainter &canvas, QRect &rect)>;
// For OnEnterPage the page argument is the page being left, for OnExitPage the page being entered.
using TlxWizardChangePageEvent = std::function<void(QObject *sender, TlxWizardCustomPage *page)>;
// The handler may change toPage, or set it to nullptr to cancel the move.
using TlxWizardSelectPageEvent =
    std::function<void(QObject *sender, TlxWizardCustomPage *fromPage, TlxWizardCustomPage *&toPage)>;

// Raised by TlxWizard::PageComesBefore for pages of two different wizards.
class ElxWizardError : public EWFError
{
public:
    using EWFError::EWFError;
};

// Texts of the control.
namespace lxWizardTexts {
inline const char *const BackCaption = "< &Back";
inline const char *const NextCaption = "&Next >";
inline const char *const FinishCaption = "&Finish";
inline const char *const PagesOfAnotherWizard = "The pages belong to another wizard";
inline const char *const CancelCaption = "Cancel";
inline const char *const HelpCaption = "&Help";
} // namespace lxWizardTexts

// Layout constants of the button bar.
inline constexpr int lxWizardBarHeight = 42;
inline constexpr int lxWizardButtonHeight = 25;
inline constexpr int lxWizardButtonWidth = 75;

// Where the buttons of the bar go. client is the wizard's client rectangle; widths holds each button's
// width by kind. A button whose kind is not in visible is not placed (nullopt: it keeps its geometry
// and takes no room). A bar lower than 26 pixels collapses: every button gets height 0 at (0, 0).
std::array<std::optional<QRect>, lxWizardButtonCount>
LayoutWizardButtons(const QRect &client, int barHeight, TlxWizardButtonSet visible,
                    const std::array<int, lxWizardButtonCount> &widths);

// The button states a page asks for, with the rules of the first page applied: the buttons that are
// visible and enabled, which button becomes the default (nullopt: leave the default as it was) and
// Next's caption. page == nullptr means the wizard has no active page.
struct TlxWizardButtonStates {
    TlxWizardButtonSet visible;
    TlxWizardButtonSet enabled;
    std::optional<TlxWizardButtonKind> defaultButton;
    QString nextCaption;
};
TlxWizardButtonStates WizardButtonStates(bool hasPage, TlxWizardButtonSet pageVisible,
                                         TlxWizardButtonSet pageEnabled, bool isFirstEnabledPage,
                                         bool hasHelpContext, const QString &pageNextCaption);

// One button of the wizard's bar.
class TlxWizardButton : public QPushButton
{
    Q_OBJECT
public:
    TlxWizardButton(TlxWizard *wizard, TlxWizardButtonKind kind);

    TlxWizardButtonKind Kind() const { return m_kind; }
    Qt::Alignment BarSide() const { return m_kind == bkHelp ? Qt::AlignLeft : Qt::AlignRight; }
    TlxWizard *Wizard() const { return m_wizard; }

    // The button's own click handler: for Back, Next, Finish and Cancel it is the wizard's event of
    // that kind. Fires after the page's event of the same kind, unless that one vetoed.
    TNotifyEvent OnClick;

    // The whole press: Help opens help; any other kind fires the page's event (which may veto), then
    // OnClick, then the wizard's own action (Back and Next move).
    void Click();

protected:
    virtual void DoPageButtonClick(TlxWizardCustomPage *page, bool &stop);
    virtual void DoWizardAction();
    bool event(QEvent *e) override;

private:
    TlxWizard *m_wizard;
    TlxWizardButtonKind m_kind;
};

// The base of every page: title, subtitle and instructions drawn in a header, the buttons the page
// wants, and the events of page changes and button presses.
class TlxWizardCustomPage : public QWidget
{
    Q_OBJECT
public:
    explicit TlxWizardCustomPage(QWidget *parent = nullptr);
    ~TlxWizardCustomPage() override;

    QString Title() const { return m_title; }
    void SetTitle(const QString &value);
    QString Subtitle() const { return m_subtitle; }
    void SetSubtitle(const QString &value);
    QStringList Instructions() const { return m_instructions; }
    void SetInstructions(const QStringList &lines);
    QString NextButtonCaption() const { return m_nextButtonCaption; }
    void SetNextButtonCaption(const QString &value);
    TlxWizardButtonSet EnabledButtons() const { return m_enabledButtons; }
    void SetEnabledButtons(TlxWizardButtonSet value);
    TlxWizardButtonSet VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TlxWizardButtonSet value);
    virtual void EnableButton(TlxWizardButtonKind kind, bool enabled);

    // The page's fill colour; an invalid colour means the palette colour of the page's kind.
    QColor Color() const;
    void SetColor(const QColor &color);

    // 0 = none. Help shows only when the active page, the wizard or the window has a context.
    int HelpContext = 0;

    TlxWizard *Wizard() const { return m_wizard; }
    void SetWizard(TlxWizard *wizard);
    int PageIndex() const;
    // The page's own enabled flag; a disabled wizard or window does not disable its pages here.
    bool PageEnabled() const;

    // The area left free for the page's own controls, in page coordinates. The page's contents
    // margins follow it, so a layout set on the page fills exactly this area.
    QRect FreeArea() const;
    // How much wider and taller the page must be, at its present size, to show all its texts and
    // controls whole: the header's one-line texts, the drawn texts and its layout's controls (zero
    // when everything fits).
    virtual QSize ShortOfRoom() const;

    TlxWizardChangePageEvent OnEnterPage;
    TNotifyEvent OnPage;
    TlxWizardChangePageEvent OnExitPage;
    TlxWizardPaintPageEvent OnPaintPage;
    TlxWizardPageClickEvent OnNextButtonClick;
    TlxWizardPageClickEvent OnBackButtonClick;
    TlxWizardPageClickEvent OnCancelButtonClick;
    TlxWizardPageClickEvent OnFinishButtonClick;

    virtual void DoEnterPage(TlxWizardCustomPage *fromPage);
    virtual void DoPage();
    virtual void DoExitPage(TlxWizardCustomPage *toPage);

protected:
    // Draws the page's fixed parts on canvas and narrows rect to the area left for the page's
    // controls. With canvas == nullptr it only narrows rect, so drawing and child layout always
    // agree on the free area. The base draws nothing.
    virtual void DrawPage(QPainter *canvas, QRect &rect);
    void AdjustClientRect(QRect &rect);
    // Recomputes the free area and moves the page's contents margins (and fixed children) to it.
    virtual void Realign();
    virtual QColor DefaultColor() const;

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class TlxWizard;
    friend class TlxWizardPageList;

    TlxWizard *m_wizard = nullptr;
    bool m_painting = false;
    bool m_ownEnabled = true;
    bool m_destroying = false;
    QString m_title;
    QString m_subtitle;
    QStringList m_instructions;
    QString m_nextButtonCaption;
    TlxWizardButtonSet m_enabledButtons = lxAllWizardButtons;
    TlxWizardButtonSet m_visibleButtons{bkBack, bkNext, bkCancel, bkHelp};
    QColor m_color;
};

// The style of every wizard's first page: a tall picture at the left, a large title.
class TlxWizardWelcomePage : public TlxWizardCustomPage
{
    Q_OBJECT
public:
    explicit TlxWizardWelcomePage(QWidget *parent = nullptr);

protected:
    void DrawPage(QPainter *canvas, QRect &rect) override;
    QColor DefaultColor() const override;
};

// The ordinary page: a white header band with title, subtitle and a small picture.
class TlxWizardInteriorPage : public TlxWizardCustomPage
{
    Q_OBJECT
public:
    explicit TlxWizardInteriorPage(QWidget *parent = nullptr);

    QSize ShortOfRoom() const override;

protected:
    void DrawPage(QPainter *canvas, QRect &rect) override;
};

// An interior page with a status line and a progress bar, for work that runs while the page is shown
// (inside OnPage). Status, Position and MaxValue repaint at once, so they show even while the work
// does not return to the event loop.
class TlxWizardProcessPage : public TlxWizardInteriorPage
{
    Q_OBJECT
public:
    explicit TlxWizardProcessPage(QWidget *parent = nullptr);

    QString Status() const { return m_status; }
    void SetStatus(const QString &value);
    int Position() const;
    void SetPosition(int value);
    int MaxValue() const;
    void SetMaxValue(int value);

    QProgressBar *ProgressBar() const { return m_progressBar; }
    QSize ShortOfRoom() const override;

protected:
    void DrawPage(QPainter *canvas, QRect &rect) override;
    void Realign() override;

private:
    QProgressBar *m_progressBar;
    QString m_status;
};

// The wizard's ordered page list. Adding a page links it to the list's wizard; deleting it from the
// list unlinks it; extracting keeps the link.
class TlxWizardPageList
{
public:
    explicit TlxWizardPageList(TlxWizard *wizard) : m_wizard(wizard) {}

    TlxWizard *Wizard() const { return m_wizard; }
    int Count() const { return int(m_pages.size()); }
    TlxWizardCustomPage *operator[](int index) const { return m_pages.at(index); }
    int IndexOf(const TlxWizardCustomPage *page) const;

    void Add(TlxWizardCustomPage *page);
    void Delete(int index);
    void Remove(TlxWizardCustomPage *page);
    TlxWizardCustomPage *Extract(TlxWizardCustomPage *page);
    void Clear();

private:
    enum class Action { Added, Deleted };
    void Notify(TlxWizardCustomPage *page, Action action);

    TlxWizard *m_wizard;
    QList<TlxWizardCustomPage *> m_pages;
};

// The wizard control.
class TlxWizard : public QWidget
{
    Q_OBJECT
public:
    explicit TlxWizard(QWidget *parent = nullptr);
    ~TlxWizard() override;

    const TlxWizardPageList &Pages() const { return m_pages; }
    TlxWizardCustomPage *ActivePage() const { return m_activePage; }
    void SetActivePage(TlxWizardCustomPage *page);
    int ActivePageIndex() const;

    std::array<TlxWizardButton *, lxWizardButtonCount> Buttons{};

    int ButtonBarHeight() const { return m_buttonBarHeight; }
    void SetButtonBarHeight(int value);

    QPixmap ImageSmall() const { return m_imageSmall; }
    void SetImageSmall(const QPixmap &picture);
    QPixmap ImageBig() const { return m_imageBig; }
    void SetImageBig(const QPixmap &picture);
    // The same picture, and a way to draw it afresh at another size in device pixels: a welcome page
    // taller than the picture then shows it drawn at the size shown, not stretched.
    using TImageRenderer = std::function<QPixmap(QSize)>;
    void SetImageBig(const QPixmap &picture, TImageRenderer renderer);
    // The big picture as a welcome page shows it, Size in logical pixels at the given device ratio.
    QPixmap ImageBigAt(QSize size, qreal devicePixelRatio) const;

    // The fill colour; an invalid colour follows the parent's window colour, Qt::transparent fills
    // nothing.
    QColor Color() const;
    void SetColor(const QColor &color);

    int HelpContext = 0;

    TlxWizardSelectPageEvent OnSelectNextPage;
    TlxWizardSelectPageEvent OnSelectPriorPage;
    // The wizard's four button events are the buttons' own OnClick.
    TNotifyEvent GetButtonEvent(TlxWizardButtonKind kind) const;
    void SetButtonEvent(TlxWizardButtonKind kind, TNotifyEvent handler);

    TlxWizardCustomPage *FindNextPage(int index, int step, bool enabledOnly) const;
    void ShowFirstPage();
    void SelectNextPage();
    void SelectPriorPage();
    bool IsFirstPage(const TlxWizardCustomPage *page, bool enabledOnly) const;
    // Throws ElxWizardError for pages of two different wizards.
    bool PageComesBefore(const TlxWizardCustomPage *a, const TlxWizardCustomPage *b) const;

    void AddPage(TlxWizardCustomPage *page);
    void RemovePage(TlxWizardCustomPage *page);

    // While a wizard is being built its pages join in order and SetActivePage is ignored; Loaded ends
    // that state and shows the first enabled page. Derived wizards build their pages, then call
    // Loaded; a wizard that is shown without it is loaded on its first show.
    void Loaded();
    bool IsLoading() const { return m_loading; }

    // Showing one of the wizard's own pages makes it the active page.
    void ShowControl(QWidget *control);

    void UpdateButtons();
    void LayoutButtons();

    // The size the wizard needs so that every page, whichever is shown, has room for all its texts and
    // controls: Size or larger, at most Limit.
    QSize RequiredSize(QSize Size, QSize Limit);
    // Grows the wizard's window by what RequiredSize asks, within the screen.
    void GrowWindowToFitPages();

    // The effective help context: the active page's, else the wizard's, else the window's
    // "helpContext" property.
    int CurrentHelpContext() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class TlxWizardCustomPage;

    void CreateButtons();
    void ChangePage(TlxWizardCustomPage *newPage);
    void AdjustClientRect(QRect &rect) const;
    void RealignPages();
    void ImageChanged();

    TlxWizardPageList m_pages;
    TlxWizardCustomPage *m_activePage = nullptr;
    int m_buttonBarHeight = lxWizardBarHeight;
    QPixmap m_imageSmall;
    QPixmap m_imageBig;
    TImageRenderer m_imageBigRenderer;
    mutable QPixmap m_imageBigShown; // the last picture drawn for a page, kept while the size stays
    QColor m_color;
    bool m_loading = true;
    bool m_destroying = false;
};
