/*
 * Implements the wizard control: a TlxWizard widget that holds an ordered list of page widgets,
 * shows one at a time, and places a bar of Back, Next, Finish, Cancel and Help buttons below them.
 * Each page measures and paints its header and texts through one DrawPage routine. Called with a
 * null painter, DrawPage only works out the free area left for child controls, and Realign turns
 * that area into contents margins. A button click runs the active page's handler, then the
 * wizard's, then moves one enabled page. ChangePage runs the exit and enter events, moves the
 * focus and refreshes the bar, whose states and rectangles come from the two plain layout
 * functions. GrowWindowToFitPages asks every page how much room it lacks and enlarges the window
 * within the screen.
 */
#include "workspace/controls/lxWizard.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/WindowPlacement.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QPainter>
#include <QProgressBar>

namespace {

// Whether a widget can take the focus now: it and its window are shown and it is enabled.
bool canTakeFocus(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

// The first control inside page that takes the focus by Tab, in tab order.
QWidget *firstTabControl(QWidget *page)
{
    // Walks the window's focus chain from the page onward until it comes back round to the page.
    // Only descendants that accept Tab focus, are enabled and are visible relative to the page
    // qualify, so the page itself need not be shown yet.
    QWidget *w = page->nextInFocusChain();
    while (w && w != page) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page))
            return w;
        w = w->nextInFocusChain();
    }
    return nullptr;
}

// The gap between a line of text and the next: the font's em height in pixels plus one.
int lineGap(const QFont &font)
{
    // QFontInfo reports the pixel size the font really resolves to, so point-sized fonts give a
    // pixel value too; a 12-pixel font gives a gap of 13.
    return QFontInfo(font).pixelSize() + 1;
}

// Returns a bold copy made larger. Point-sized fonts grow by points; pixel-sized fonts grow by
// points × 4/3 pixels in integer arithmetic, so 4 points become 5 pixels.
QFont enlargedBold(QFont font, int points)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + points);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + points * 4 / 3);
    font.setBold(true);
    return font;
}

// Word-wraps text into the width of area and returns its height.
int wrappedHeight(const QFont &font, const QRect &area, const QString &text)
{
    // The 100000-pixel height leaves the text unbounded downward, and the width of at least 1
    // keeps an empty area from being measured at zero width. The flags are the same as
    // drawWrapped's, so the measured height is the painted one.
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(area.left(), area.top(), std::max(area.width(), 1), 100000),
                                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return bounds.height();
}

void drawWrapped(QPainter *canvas, const QFont &font, const QRect &area, const QString &text)
{
    // A null canvas means DrawPage is only measuring, so nothing is drawn.
    if (!canvas)
        return;
    canvas->save();
    canvas->setFont(font);
    canvas->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    canvas->restore();
}

void drawOneLine(QPainter *canvas, const QFont &font, const QRect &rect, const QString &text)
{
    if (!canvas || rect.isEmpty())
        return;
    canvas->save();
    // The clip keeps a line too long for its rectangle from painting past it, for instance over
    // the header picture.
    canvas->setClipRect(rect);
    canvas->setFont(font);
    canvas->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    canvas->restore();
}

// An etched line: a shadow line at y and a highlight line one pixel below.
void drawEtchedLine(QPainter &canvas, const QPalette &palette, int left, int right, int y)
{
    canvas.setPen(palette.color(QPalette::Dark));
    canvas.drawLine(left, y, right, y);
    canvas.setPen(palette.color(QPalette::Light));
    canvas.drawLine(left, y + 1, right, y + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Layout rules

std::array<std::optional<QRect>, lxWizardButtonCount>
LayoutWizardButtons(const QRect &client, int barHeight, TlxWizardButtonSet visible,
                    const std::array<int, lxWizardButtonCount> &widths)
{
    // Below a bar height of 26 there is no bar: each button gets a rectangle of zero height at the
    // origin that keeps only its width.
    std::array<std::optional<QRect>, lxWizardButtonCount> result;
    if (barHeight < 26) {
        for (int kind = 0; kind < lxWizardButtonCount; ++kind)
            result[kind] = QRect(0, 0, widths[kind], 0);
        return result;
    }
    const int clientBottom = client.top() + client.height(); // exclusive
    const int clientRight = client.left() + client.width();  // exclusive
    // Buttons hang 10 pixels below the bar's top edge, 8 pixels in from the client's sides.
    const int top = clientBottom - barHeight + 10;

    if (visible.contains(bkHelp))
        result[bkHelp] = QRect(client.left() + 8, top, widths[bkHelp], lxWizardButtonHeight);

    // When Next and Finish show together the wide gap falls between them, so Finish sits by Cancel.
    const bool nextAndFinish = visible.contains(bkNext) && visible.contains(bkFinish);
    // gapAfter is the space left of each button as the buttons are placed from right to left. It
    // is indexed by the kind's enum value, so its entries must stay in enum order.
    const int gapAfter[lxWizardButtonCount] = {
        /*bkBack*/ 0,
        /*bkNext*/ 1,
        /*bkFinish*/ nextAndFinish ? 10 : 1,
        /*bkCancel*/ nextAndFinish ? 1 : 10,
        /*bkHelp*/ 0,
    };
    // Example: client 492 wide, every width 75, Back, Next and Cancel shown. Cancel spans
    // 409..483, the 10-pixel gap leaves x at 399, Next takes 324..398, and Back takes 248..322.
    // With Finish shown too, Finish sits 1 pixel left of Cancel and the 10-pixel gap moves to
    // between Finish and Next.
    int x = clientRight - 8;
    for (TlxWizardButtonKind kind : {bkCancel, bkFinish, bkNext, bkBack}) {
        // Hidden buttons keep nullopt, so LayoutButtons leaves their geometry as it was.
        if (!visible.contains(kind))
            continue;
        x -= widths[kind];
        result[kind] = QRect(x, top, widths[kind], lxWizardButtonHeight);
        x -= gapAfter[kind];
    }
    return result;
}

TlxWizardButtonStates WizardButtonStates(bool hasPage, TlxWizardButtonSet pageVisible,
                                         TlxWizardButtonSet pageEnabled, bool isFirstEnabledPage,
                                         bool hasHelpContext, const QString &pageNextCaption)
{
    TlxWizardButtonStates states;
    // Without a page the bar shows Back, Next and Cancel, and only Cancel can be pressed.
    if (!hasPage) {
        states.visible = {bkBack, bkNext, bkCancel};
        states.enabled = {bkCancel};
    } else {
        // Back is never enabled on the first enabled page, whatever the page's own set holds.
        if (isFirstEnabledPage)
            pageEnabled = pageEnabled.without(bkBack);
        states.visible = pageVisible;
        states.enabled = pageEnabled;
    }
    // Help appears only when some help context exists; the caller finds it on the page, the wizard
    // or the window.
    if (states.visible.contains(bkHelp) && !hasHelpContext)
        states.visible = states.visible.without(bkHelp);
    // Next wins the default over Finish when both can be pressed. When neither can, defaultButton
    // stays empty and UpdateButtons leaves the previous default flags alone.
    if (states.visible.contains(bkNext) && states.enabled.contains(bkNext))
        states.defaultButton = bkNext;
    else if (states.visible.contains(bkFinish) && states.enabled.contains(bkFinish))
        states.defaultButton = bkFinish;
    // An empty page caption, or no page at all, gives the standard Next caption.
    states.nextCaption = hasPage && !pageNextCaption.isEmpty() ? pageNextCaption
                                                               : QString::fromLatin1(lxWizardTexts::NextCaption);
    return states;
}

// ---------------------------------------------------------------------------------------------------------
// TlxWizardButton

TlxWizardButton::TlxWizardButton(TlxWizard *wizard, TlxWizardButtonKind kind)
    : QPushButton(wizard), m_wizard(wizard), m_kind(kind)
{
    // Every button starts at the standard size; LayoutButtons widens it later when its caption
    // needs more room.
    resize(lxWizardButtonWidth, lxWizardButtonHeight);
    // The starting states match the bar without a page: Back and Next disabled, Finish and Help
    // hidden.
    switch (kind) {
    case bkBack:
        setText(QString::fromLatin1(lxWizardTexts::BackCaption));
        setEnabled(false);
        break;
    case bkNext:
        setText(QString::fromLatin1(lxWizardTexts::NextCaption));
        setEnabled(false);
        break;
    case bkFinish:
        setText(QString::fromLatin1(lxWizardTexts::FinishCaption));
        setVisible(false);
        break;
    case bkCancel:
        setText(QString::fromLatin1(lxWizardTexts::CancelCaption));
        // Marks the button that closes the window, so input checks that hold the focus let it go.
        setProperty("wfCancelButton", true);
        break;
    case bkHelp:
        setText(QString::fromLatin1(lxWizardTexts::HelpCaption));
        setVisible(false);
        break;
    }
    // The click runs through guarded, the same wrapper the page destructor relies on to keep
    // raised errors from escaping.
    connect(this, &QAbstractButton::clicked, this, [this] { guarded([this] { Click(); }); });
}

void TlxWizardButton::Click()
{
    // Help runs no page or wizard handlers; it only opens the current help context, if there is
    // one.
    if (m_kind == bkHelp) {
        const int context = m_wizard ? m_wizard->CurrentHelpContext() : 0;
        if (context != 0)
            THelpRouter::ShowContext(context);
        return;
    }
    // Page and wizard handlers may close the wizard and delete this button. The guarded pointer
    // notices that, and the method stops before touching a deleted object.
    QPointer<TlxWizardButton> self(this);
    bool stop = false;
    // The order is fixed: the active page's handler runs first and can veto with stop, then the
    // wizard's OnClick with the wizard as sender, then the built-in move. Finish and Cancel have
    // no built-in move, so their whole effect comes from the handlers.
    if (m_wizard && m_wizard->ActivePage())
        DoPageButtonClick(m_wizard->ActivePage(), stop);
    if (stop || !self)
        return;
    if (OnClick)
        OnClick(m_wizard ? static_cast<QObject *>(m_wizard) : this);
    if (!self)
        return;
    DoWizardAction();
}

void TlxWizardButton::DoPageButtonClick(TlxWizardCustomPage *page, bool &stop)
{
    // Maps the button's kind to the page's matching handler; Help has none.
    const TlxWizardPageClickEvent *handler = nullptr;
    switch (m_kind) {
    case bkBack: handler = &page->OnBackButtonClick; break;
    case bkNext: handler = &page->OnNextButtonClick; break;
    case bkFinish: handler = &page->OnFinishButtonClick; break;
    case bkCancel: handler = &page->OnCancelButtonClick; break;
    case bkHelp: break;
    }
    if (handler && *handler)
        (*handler)(page, stop);
}

void TlxWizardButton::DoWizardAction()
{
    if (!m_wizard)
        return;
    if (m_kind == bkBack)
        m_wizard->SelectPriorPage();
    else if (m_kind == bkNext)
        m_wizard->SelectNextPage();
}

bool TlxWizardButton::event(QEvent *e)
{
    const bool result = QPushButton::event(e);
    // Showing or hiding a button from any code, not only from UpdateButtons, places the bar's
    // buttons again, since placement depends on which buttons are visible.
    if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && m_wizard)
        m_wizard->LayoutButtons();
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// TlxWizardCustomPage

TlxWizardCustomPage::TlxWizardCustomPage(QWidget *parent) : QWidget(parent)
{
    // Pages start hidden; ChangePage shows only the active one.
    setVisible(false);
    setAutoFillBackground(false);
    // paintEvent fills the whole page itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A page created directly on a wizard joins that wizard's list at once.
    if (auto *wizard = qobject_cast<TlxWizard *>(parent))
        SetWizard(wizard);
}

TlxWizardCustomPage::~TlxWizardCustomPage()
{
    // The flag tells RemovePage to drop this page as the active one without running its exit
    // handler.
    m_destroying = true;
    // Leaving may enter another page and run its handlers; nothing they raise may leave a destructor.
    if (m_wizard)
        guarded([this] { m_wizard->RemovePage(this); });
}

void TlxWizardCustomPage::SetTitle(const QString &value)
{
    if (value == m_title)
        return;
    m_title = value;
    // The title's wrapped height changes the free area, so the margins are recomputed before the
    // repaint.
    Realign();
    update();
}

void TlxWizardCustomPage::SetSubtitle(const QString &value)
{
    if (value == m_subtitle)
        return;
    m_subtitle = value;
    Realign();
    update();
}

void TlxWizardCustomPage::SetInstructions(const QStringList &lines)
{
    m_instructions = lines;
    Realign();
    update();
}

void TlxWizardCustomPage::SetNextButtonCaption(const QString &value)
{
    if (value == m_nextButtonCaption)
        return;
    m_nextButtonCaption = value;
    if (m_wizard && m_wizard->Buttons[bkNext])
        m_wizard->Buttons[bkNext]->setText(value.isEmpty() ? QString::fromLatin1(lxWizardTexts::NextCaption) : value);
}

void TlxWizardCustomPage::SetEnabledButtons(TlxWizardButtonSet value)
{
    if (value == m_enabledButtons)
        return;
    m_enabledButtons = value;
    // Only the active page drives the buttons; an inactive page's set is read when that page
    // becomes active.
    if (m_wizard && m_wizard->ActivePage() == this)
        m_wizard->UpdateButtons();
}

void TlxWizardCustomPage::SetVisibleButtons(TlxWizardButtonSet value)
{
    if (value == m_visibleButtons)
        return;
    m_visibleButtons = value;
    if (m_wizard && m_wizard->ActivePage() == this) {
        // A page with no visible buttons gets no bar, which also enlarges its free area.
        // SetButtonBarHeight then refreshes the button states.
        m_wizard->SetButtonBarHeight(value.isEmpty() ? 0 : lxWizardBarHeight);
        update();
    }
}

void TlxWizardCustomPage::EnableButton(TlxWizardButtonKind kind, bool enabled)
{
    if (m_enabledButtons.contains(kind) == enabled)
        return;
    SetEnabledButtons(enabled ? m_enabledButtons.with(kind) : m_enabledButtons.without(kind));
}

QColor TlxWizardCustomPage::Color() const
{
    // An invalid colour means none was set, so the page follows its palette.
    return m_color.isValid() ? m_color : DefaultColor();
}

void TlxWizardCustomPage::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor TlxWizardCustomPage::DefaultColor() const
{
    return palette().color(QPalette::Button);
}

void TlxWizardCustomPage::SetWizard(TlxWizard *wizard)
{
    if (wizard == m_wizard)
        return;
    // A page belongs to one wizard at a time, so it leaves the old list first.
    if (m_wizard)
        m_wizard->RemovePage(this);
    if (parentWidget() != wizard) {
        // Reparenting hides a widget, so the page's earlier hidden state is restored; a detached
        // page stays hidden.
        const bool wasHidden = isHidden();
        setParent(wizard);
        setVisible(!wasHidden && wizard);
    }
    if (wizard) {
        wizard->AddPage(this);
        // The page covers the wizard's client rect: the whole wizard less the button bar.
        QRect area = wizard->rect();
        wizard->AdjustClientRect(area);
        setGeometry(area);
        Realign();
    }
}

int TlxWizardCustomPage::PageIndex() const
{
    return m_wizard ? m_wizard->Pages().IndexOf(this) : -1;
}

bool TlxWizardCustomPage::PageEnabled() const
{
    // WA_ForceDisabled is set only by setEnabled(false) on the page itself, not when an ancestor
    // is disabled.
    return !testAttribute(Qt::WA_ForceDisabled);
}

QRect TlxWizardCustomPage::FreeArea() const
{
    QRect area = rect();
    // AdjustClientRect is virtual and non-const because it runs DrawPage, which only measures when
    // given a null painter.
    const_cast<TlxWizardCustomPage *>(this)->AdjustClientRect(area);
    return area;
}

QSize TlxWizardCustomPage::ShortOfRoom() const
{
    const QRect area = FreeArea();
    // Drawn texts that run past the bottom leave a free area of negative height.
    int wider = 0, taller = std::max(0, -area.height());
    // With a layout, the shortfalls come from its minimum size, and for height-for-width layouts
    // from the height it needs at the width the page would get. Example: free area 400×200, layout
    // minimum 300×180, heightForWidth(400) = 230: no width is missing, and 30 pixels of height
    // are.
    if (QLayout *own = layout()) {
        const QSize least = own->minimumSize();
        wider = std::max(0, least.width() - area.width());
        const int width = std::max(area.width(), least.width());
        const int needed = own->hasHeightForWidth() ? std::max(least.height(), own->heightForWidth(width)) : least.height();
        taller = std::max(taller, needed - area.height());
    }
    return {wider, taller};
}

void TlxWizardCustomPage::DoEnterPage(TlxWizardCustomPage *fromPage)
{
    // Page event handlers run only for pages enabled in their own right.
    if (OnEnterPage && PageEnabled())
        OnEnterPage(this, fromPage);
}

void TlxWizardCustomPage::DoPage()
{
    // repaint paints at once rather than at the next event-loop pass, so the page is on screen
    // before OnPage runs.
    if (m_wizard)
        m_wizard->repaint();
    else
        repaint();
    if (OnPage && PageEnabled())
        OnPage(this);
}

void TlxWizardCustomPage::DoExitPage(TlxWizardCustomPage *toPage)
{
    if (OnExitPage && PageEnabled())
        OnExitPage(this, toPage);
}

// The base page draws nothing and leaves the whole rect free; derived pages paint their texts and
// shrink rect to the part that remains.
void TlxWizardCustomPage::DrawPage(QPainter *, QRect &) {}

void TlxWizardCustomPage::AdjustClientRect(QRect &rect)
{
    // Measuring runs the same code as painting, only with a null painter, so the free area always
    // matches what is drawn.
    DrawPage(nullptr, rect);
}

void TlxWizardCustomPage::Realign()
{
    const QRect area = FreeArea();
    const QRect all = rect();
    // The free area becomes the contents margins, so a layout set on the page places its controls
    // only there. QRect's right() and bottom() are inclusive on both rectangles, so the
    // differences are exact.
    setContentsMargins(area.left() - all.left(), area.top() - all.top(), all.right() - area.right(),
                       all.bottom() - area.bottom());
}

void TlxWizardCustomPage::paintEvent(QPaintEvent *)
{
    // The flag stops a paint started from inside OnPaintPage from drawing the page a second time.
    if (m_painting)
        return;
    m_painting = true;
    QPainter canvas(this);
    // The fill comes first, then the page's own texts, then the handler, which gets the area
    // DrawPage left free.
    canvas.fillRect(rect(), Color());
    QRect area = rect();
    DrawPage(&canvas, area);
    if (OnPaintPage)
        guarded([&] { OnPaintPage(this, canvas, area); });
    m_painting = false;
}

void TlxWizardCustomPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A new width changes how texts wrap, so the free area is recomputed.
    Realign();
}

void TlxWizardCustomPage::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Text heights follow the font, so a font change moves the free area.
        Realign();
    } else if (e->type() == QEvent::EnabledChange) {
        // Only the page's own flag counts: a window disabled behind a modal box disables every
        // child, and that must not move the wizard to another page.
        const bool ownEnabled = PageEnabled();
        if (ownEnabled == m_ownEnabled)
            return;
        m_ownEnabled = ownEnabled;
        // A disabled active page hands over to the next enabled page after it, else the one before
        // it, else to no page.
        if (!ownEnabled && m_wizard && m_wizard->ActivePage() == this) {
            const int index = PageIndex();
            TlxWizardCustomPage *page = m_wizard->FindNextPage(index, +1, true);
            if (!page)
                page = m_wizard->FindNextPage(index, -1, true);
            m_wizard->ChangePage(page);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Welcome, interior and process pages

TlxWizardWelcomePage::TlxWizardWelcomePage(QWidget *parent) : TlxWizardCustomPage(parent) {}

QColor TlxWizardWelcomePage::DefaultColor() const
{
    // Welcome pages default to the palette's Base colour instead of Button.
    return palette().color(QPalette::Base);
}

void TlxWizardWelcomePage::DrawPage(QPainter *canvas, QRect &rect)
{
    const QPixmap big = Wizard() ? Wizard()->ImageBig() : QPixmap();
    // The big picture fills the page's height and keeps its proportion, and its width becomes the
    // left edge of the text. Example: a 164×314 picture on a page 313 high gives 164 / 314 × 314 =
    // 164 pixels.
    if (big.height() > 0) {
        const int pageHeight = height();
        const int stripWidth = int(double(big.width()) / double(big.height()) * double(pageHeight + 1));
        if (canvas)
            canvas->drawPixmap(QPoint(0, 0), Wizard()->ImageBigAt(QSize(stripWidth, pageHeight), devicePixelRatioF()));
        rect.setLeft(stripWidth);
    }
    // 15-pixel margins on every side.
    rect.adjust(15, 15, -15, -15);
    const QFont pageFont = font();
    const int gap = lineGap(pageFont);
    if (canvas)
        canvas->setPen(palette().color(QPalette::WindowText));

    if (!Title().isEmpty()) {
        // The title is bold and 4 points larger than the page font.
        const QFont titleFont = enlargedBold(pageFont, 4);
        const int h = wrappedHeight(titleFont, rect, Title());
        drawWrapped(canvas, titleFont, rect, Title());
        // Each text moves the top down by its wrapped height plus one line gap; what remains is
        // the free area for the page's controls.
        rect.setTop(rect.top() + h + gap);
    }
    if (!Subtitle().isEmpty()) {
        const int h = wrappedHeight(pageFont, rect, Subtitle());
        drawWrapped(canvas, pageFont, rect, Subtitle());
        rect.setTop(rect.top() + h + gap);
    }
    // Instruction lines are joined into one text and trimmed, so blank leading or trailing lines
    // take no room.
    const QString instructions = Instructions().join(QLatin1Char('\n')).trimmed();
    if (!instructions.isEmpty()) {
        const int h = wrappedHeight(pageFont, rect, instructions);
        drawWrapped(canvas, pageFont, rect, instructions);
        rect.setTop(rect.top() + h + gap + 1);
    }
}

TlxWizardInteriorPage::TlxWizardInteriorPage(QWidget *parent) : TlxWizardCustomPage(parent) {}

void TlxWizardInteriorPage::DrawPage(QPainter *canvas, QRect &rect)
{
    const QPixmap small = Wizard() ? Wizard()->ImageSmall() : QPixmap();
    // The white header band is at least 55 pixels high, and taller when the small picture is.
    const int bandHeight = std::max(small.height(), 55);
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width(); // exclusive
    // The small picture sits flush with the right edge; the title and subtitle stop 5 pixels short
    // of it.
    const int pictureLeft = right - small.width();

    const QFont pageFont = font();
    QFont titleFont = pageFont;
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics pageMetrics(pageFont);
    // The title starts 25 pixels in and 10 down, in a rectangle two pixels taller than the bold
    // font. The subtitle starts 40 pixels in, two pixels below the title. Example: width 492 and a
    // 55-pixel picture give pictureLeft = 437, so both texts end at x = 431.
    const QRect titleRect(QPoint(left + 25, top + 10), QPoint(pictureLeft - 5 - 1, top + 12 + titleMetrics.height() - 1));
    const int titleBottom = titleRect.bottom() + 1;
    const QRect subtitleRect(QPoint(left + 40, titleBottom + 2),
                             QPoint(pictureLeft - 5 - 1, titleBottom + 4 + pageMetrics.height() - 1));

    if (canvas) {
        // The band is white to match the background the picture was rendered on.
        canvas->fillRect(QRect(left, top, rect.width(), bandHeight), Qt::white);
        if (!small.isNull())
            canvas->drawPixmap(pictureLeft, top, small);
        canvas->setPen(Qt::black);
        drawOneLine(canvas, titleFont, titleRect, Title());
        drawOneLine(canvas, pageFont, subtitleRect, Subtitle());
        // The etched line takes the first two rows below the band, inside the 15-pixel margin that
        // follows.
        drawEtchedLine(*canvas, palette(), left, right - 1, top + bandHeight);
    }

    rect.setTop(top + bandHeight);
    // The content keeps 40 pixels from each side, 15 below the band and 15 above the bottom.
    rect.adjust(40, 15, -40, -15);

    const QString instructions = Instructions().join(QLatin1Char('\n')).trimmed();
    if (!instructions.isEmpty()) {
        const int h = wrappedHeight(pageFont, rect, instructions);
        if (canvas)
            canvas->setPen(palette().color(QPalette::WindowText));
        drawWrapped(canvas, pageFont, rect, instructions);
        rect.setTop(rect.top() + h + lineGap(pageFont));
    }
}

QSize TlxWizardInteriorPage::ShortOfRoom() const
{
    QSize shortBy = TlxWizardCustomPage::ShortOfRoom();
    // The header's title and subtitle stand on one line each, left of the small picture.
    const int picture = Wizard() ? Wizard()->ImageSmall().width() : 0;
    QFont titleFont = font();
    titleFont.setBold(true);
    // Each header line needs its indent, its text, a 5-pixel gap and the picture. Example: a
    // 300-pixel title with a 55-pixel picture needs 25 + 300 + 5 + 55 = 385 pixels, so a 350-pixel
    // page is 35 short.
    const int title = Title().isEmpty() ? 0 : 25 + QFontMetrics(titleFont).horizontalAdvance(Title()) + 5 + picture;
    const int subtitle = Subtitle().isEmpty() ? 0 : 40 + QFontMetrics(font()).horizontalAdvance(Subtitle()) + 5 + picture;
    shortBy.setWidth(std::max({shortBy.width(), title - width(), subtitle - width()}));
    return shortBy;
}

TlxWizardProcessPage::TlxWizardProcessPage(QWidget *parent)
    : TlxWizardInteriorPage(parent), m_progressBar(new QProgressBar(this))
{
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    // Only Help is in the visible set, and it appears only when a help context exists; Back, Next,
    // Finish and Cancel stay hidden.
    SetVisibleButtons({bkHelp});
}

void TlxWizardProcessPage::SetStatus(const QString &value)
{
    if (value == m_status)
        return;
    m_status = value;
    // repaint draws the new status line at once, not at the next event-loop pass.
    repaint();
}

int TlxWizardProcessPage::Position() const
{
    return m_progressBar->value();
}

void TlxWizardProcessPage::SetPosition(int value)
{
    // A progress bar ignores values outside its range; clamp like a native one does.
    m_progressBar->setValue(std::clamp(value, m_progressBar->minimum(), m_progressBar->maximum()));
    // Painted at once, as the status line is.
    m_progressBar->repaint();
}

int TlxWizardProcessPage::MaxValue() const
{
    return m_progressBar->maximum();
}

void TlxWizardProcessPage::SetMaxValue(int value)
{
    m_progressBar->setMaximum(value);
    m_progressBar->repaint();
}

void TlxWizardProcessPage::DrawPage(QPainter *canvas, QRect &rect)
{
    // The status line is one font line high at the top of the free area. The progress bar stands
    // 50 pixels below that line, and the free area starts one more font line below the bar.
    TlxWizardInteriorPage::DrawPage(canvas, rect);
    const QFontMetrics metrics(font());
    if (canvas) {
        canvas->setPen(palette().color(QPalette::WindowText));
        drawOneLine(canvas, font(), QRect(rect.left(), rect.top(), rect.width(), metrics.height()), m_status);
    }
    // This must match Realign, which places the bar at the same height.
    const int barTop = rect.top() + metrics.height() + 50;
    const int barHeight = m_progressBar ? m_progressBar->height() : 0;
    rect.setTop(barTop + barHeight + metrics.height());
}

QSize TlxWizardProcessPage::ShortOfRoom() const
{
    QSize shortBy = TlxWizardInteriorPage::ShortOfRoom();
    // The status line stands on one line between the page's side margins.
    const int status = m_status.isEmpty() ? 0 : 40 + QFontMetrics(font()).horizontalAdvance(m_status) + 40;
    shortBy.setWidth(std::max(shortBy.width(), status - width()));
    return shortBy;
}

void TlxWizardProcessPage::Realign()
{
    if (m_progressBar) {
        QRect area = rect();
        // Only the interior page's drawing is measured here, so the bar's position does not depend
        // on the bar's own height.
        TlxWizardInteriorPage::DrawPage(nullptr, area);
        const int barTop = area.top() + QFontMetrics(font()).height() + 50;
        // The bar is one pixel wider than the free area and takes its preferred height.
        m_progressBar->setGeometry(area.left(), barTop, area.width() + 1, m_progressBar->sizeHint().height());
    }
    // The base Realign runs last, so the margins count the bar at its new height.
    TlxWizardCustomPage::Realign();
}

// ---------------------------------------------------------------------------------------------------------
// TlxWizardPageList

int TlxWizardPageList::IndexOf(const TlxWizardCustomPage *page) const
{
    // QList::indexOf takes the element type, a non-const pointer; the list is not changed.
    return m_pages.indexOf(const_cast<TlxWizardCustomPage *>(page));
}

void TlxWizardPageList::Add(TlxWizardCustomPage *page)
{
    m_pages.append(page);
    // Notify links the page to this list's wizard; Delete unlinks it.
    Notify(page, Action::Added);
}

void TlxWizardPageList::Delete(int index)
{
    TlxWizardCustomPage *page = m_pages.takeAt(index);
    Notify(page, Action::Deleted);
}

void TlxWizardPageList::Remove(TlxWizardCustomPage *page)
{
    const int index = IndexOf(page);
    if (index >= 0)
        Delete(index);
}

TlxWizardCustomPage *TlxWizardPageList::Extract(TlxWizardCustomPage *page)
{
    const int index = IndexOf(page);
    if (index < 0)
        return nullptr;
    // Extract removes the page without Notify, so the page keeps its wizard pointer.
    return m_pages.takeAt(index);
}

void TlxWizardPageList::Clear()
{
    // Pages go from the end, so each removal moves no other entry.
    while (!m_pages.isEmpty())
        Delete(m_pages.size() - 1);
}

void TlxWizardPageList::Notify(TlxWizardCustomPage *page, Action action)
{
    if (!page)
        return;
    page->m_wizard = action == Action::Added ? m_wizard : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// TlxWizard

TlxWizard::TlxWizard(QWidget *parent) : QWidget(parent), m_pages(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreateButtons();
}

TlxWizard::~TlxWizard()
{
    // The flag stops SetActivePage, UpdateButtons and LayoutButtons while members are going away.
    m_destroying = true;
    for (TlxWizardButton *&button : Buttons) {
        // Buttons are deleted first and their slots set to null, so code reached during the
        // deletion finds no dangling pointer.
        delete button;
        button = nullptr;
    }
    m_activePage = nullptr;
    // The pages are deleted with the wizard's other children; unlink them first so none of them
    // tries to leave a half-destroyed wizard.
    m_pages.Clear();
}

void TlxWizard::CreateButtons()
{
    for (int kind = 0; kind < lxWizardButtonCount; ++kind)
        Buttons[kind] = new TlxWizardButton(this, TlxWizardButtonKind(kind));
}

int TlxWizard::ActivePageIndex() const
{
    return m_activePage ? m_pages.IndexOf(m_activePage) : -1;
}

void TlxWizard::SetActivePage(TlxWizardCustomPage *page)
{
    // Page changes wait for Loaded and stop once destruction has begun. A page of another wizard
    // or a disabled page is ignored; a null page is allowed and leaves the wizard without an
    // active page.
    if (m_loading || m_destroying)
        return;
    if (page && (page->Wizard() != this || !page->PageEnabled()))
        return;
    ChangePage(page);
}

TNotifyEvent TlxWizard::GetButtonEvent(TlxWizardButtonKind kind) const
{
    // Only Back, Next, Finish and Cancel carry a wizard handler; Help always goes to the help
    // router.
    if (kind > bkCancel || !Buttons[kind])
        return {};
    return Buttons[kind]->OnClick;
}

void TlxWizard::SetButtonEvent(TlxWizardButtonKind kind, TNotifyEvent handler)
{
    if (kind > bkCancel || !Buttons[kind])
        return;
    Buttons[kind]->OnClick = std::move(handler);
}

TlxWizardCustomPage *TlxWizard::FindNextPage(int index, int step, bool enabledOnly) const
{
    Q_ASSERT_X(step != 0, "TlxWizard::FindNextPage", "step must not be 0");
    // A step of 0 would never leave the loop.
    if (step == 0)
        return nullptr;
    // The start index itself is skipped, so index -1 with step +1 begins at page 0. Example: with
    // pages 0..3 and page 2 disabled, FindNextPage(1, +1, true) skips 2 and returns page 3.
    for (index += step; index >= 0 && index < m_pages.Count(); index += step) {
        TlxWizardCustomPage *page = m_pages[index];
        if (!enabledOnly || page->PageEnabled())
            return page;
    }
    return nullptr;
}

void TlxWizard::ShowFirstPage()
{
    if (TlxWizardCustomPage *page = FindNextPage(-1, +1, true))
        SetActivePage(page);
}

void TlxWizard::SelectNextPage()
{
    TlxWizardCustomPage *toPage = FindNextPage(ActivePageIndex(), +1, true);
    if (!toPage)
        return;
    // The handler runs before the move, while m_activePage is still the page being left.
    if (OnSelectNextPage)
        OnSelectNextPage(this, m_activePage, toPage);
    if (toPage)
        SetActivePage(toPage);
}

void TlxWizard::SelectPriorPage()
{
    TlxWizardCustomPage *toPage = FindNextPage(ActivePageIndex(), -1, true);
    if (!toPage)
        return;
    if (OnSelectPriorPage)
        OnSelectPriorPage(this, m_activePage, toPage);
    if (toPage)
        SetActivePage(toPage);
}

bool TlxWizard::IsFirstPage(const TlxWizardCustomPage *page, bool enabledOnly) const
{
    const TlxWizardCustomPage *first = FindNextPage(-1, +1, enabledOnly);
    // When no page matches, every page, even null, counts as first.
    return !first || first == page;
}

bool TlxWizard::PageComesBefore(const TlxWizardCustomPage *a, const TlxWizardCustomPage *b) const
{
    // Only pages of one wizard can be compared. A null a comes before everything; a null b comes
    // after every page that is not null.
    if (a && b && a->Wizard() != b->Wizard())
        throw ElxWizardError(QString::fromLatin1(lxWizardTexts::PagesOfAnotherWizard));
    if (!a)
        return true;
    if (!b)
        return false;
    return a->PageIndex() < b->PageIndex();
}

void TlxWizard::AddPage(TlxWizardCustomPage *page)
{
    m_pages.Add(page);
}

void TlxWizard::RemovePage(TlxWizardCustomPage *page)
{
    const int index = m_pages.IndexOf(page);
    if (index < 0)
        return;
    // A page that is being destroyed cannot run its exit events any more: it simply stops being active.
    if (page == m_activePage && page->m_destroying)
        m_activePage = nullptr;
    m_pages.Delete(index);
    // The page that now stands at the removed index, or the first enabled page after it, becomes
    // active; with none, the wizard has no active page. Example: removing page 1 of pages 0..3
    // tries the former page 2 first.
    SetActivePage(FindNextPage(index - 1, +1, true));
}

void TlxWizard::Loaded()
{
    // Runs once; later calls do nothing.
    if (!m_loading)
        return;
    m_loading = false;
    LayoutButtons();
    if (m_pages.Count() > 0)
        ShowFirstPage();
}

void TlxWizard::ShowControl(QWidget *control)
{
    // Only a page of this wizard is shown; other controls are ignored.
    if (auto *page = qobject_cast<TlxWizardCustomPage *>(control); page && page->Wizard() == this)
        SetActivePage(page);
}

void TlxWizard::ChangePage(TlxWizardCustomPage *newPage)
{
    if (newPage == m_activePage)
        return;
    TlxWizardCustomPage *oldPage = m_activePage;

    // Move the focus off the old page's control first, so its own leave handling runs before the
    // page events.
    QWidget *focused = window()->focusWidget();
    if (oldPage && focused && focused != oldPage && oldPage->isAncestorOf(focused) && canTakeFocus(oldPage))
        oldPage->setFocus(Qt::OtherFocusReason);

    // The old page's exit handler runs before it hides, and the new page's enter handler before it
    // shows. During both handlers m_activePage is still the old page.
    if (oldPage) {
        oldPage->DoExitPage(newPage);
        oldPage->hide();
    }
    if (newPage) {
        newPage->DoEnterPage(oldPage);
        newPage->raise();
        newPage->show();
        // The focus goes to the page if it can take it, otherwise to the wizard.
        if (canTakeFocus(newPage))
            newPage->setFocus(Qt::OtherFocusReason);
        else if (canTakeFocus(this))
            setFocus(Qt::OtherFocusReason);
    }
    m_activePage = newPage;
    // A page's enter handler may have given it longer texts.
    if (newPage && window()->isVisible())
        GrowWindowToFitPages();

    // A page with an empty visible set gets no bar; with no page the full bar is kept.
    const int barHeight = !newPage || !newPage->VisibleButtons().isEmpty() ? lxWizardBarHeight : 0;
    SetButtonBarHeight(barHeight);

    // OnPage and the move to the first control run only if the page is still active after the
    // enter handler and really holds the focus, which it cannot while the window is hidden.
    if (newPage && m_activePage == newPage && window()->focusWidget() == newPage) {
        newPage->DoPage();
        if (m_activePage == newPage && newPage->isVisible()) {
            if (QWidget *first = firstTabControl(newPage))
                first->setFocus(Qt::TabFocusReason);
        }
    }
}

void TlxWizard::SetButtonBarHeight(int value)
{
    // Pages and buttons are laid out again only when the height changes, but the button states are
    // refreshed on every call.
    if (value != m_buttonBarHeight) {
        m_buttonBarHeight = value;
        RealignPages();
        LayoutButtons();
        update();
    }
    UpdateButtons();
}

int TlxWizard::CurrentHelpContext() const
{
    // The page's context wins over the wizard's, and the window's helpContext property comes last;
    // 0 means none.
    if (m_activePage && m_activePage->HelpContext != 0)
        return m_activePage->HelpContext;
    if (HelpContext != 0)
        return HelpContext;
    return window()->property("helpContext").toInt();
}

void TlxWizard::UpdateButtons()
{
    if (m_destroying)
        return;
    const bool first = m_activePage && IsFirstPage(m_activePage, true);
    // Back is taken out of the page's own enabled set, so it stays out even if the page later
    // stops being first.
    if (first)
        m_activePage->m_enabledButtons = m_activePage->m_enabledButtons.without(bkBack); // the page keeps it
    const TlxWizardButtonStates states =
        WizardButtonStates(m_activePage != nullptr, m_activePage ? m_activePage->VisibleButtons() : TlxWizardButtonSet{},
                           m_activePage ? m_activePage->EnabledButtons() : TlxWizardButtonSet{}, first,
                           CurrentHelpContext() != 0, m_activePage ? m_activePage->NextButtonCaption() : QString());
    for (int kind = 0; kind < lxWizardButtonCount; ++kind) {
        TlxWizardButton *button = Buttons[kind];
        button->setVisible(states.visible.contains(TlxWizardButtonKind(kind)));
        button->setEnabled(states.enabled.contains(TlxWizardButtonKind(kind)));
    }
    if (states.defaultButton) {
        for (int kind = 0; kind < lxWizardButtonCount; ++kind)
            Buttons[kind]->setDefault(kind == *states.defaultButton);
    }
    Buttons[bkNext]->setText(states.nextCaption);
    LayoutButtons();
}

void TlxWizard::LayoutButtons()
{
    if (m_destroying)
        return;
    std::array<int, lxWizardButtonCount> widths{};
    for (int kind = 0; kind < lxWizardButtonCount; ++kind) {
        if (!Buttons[kind])
            return; // still being built
        // 75 pixels, or more where a caption in a larger font needs it.
        widths[kind] = std::max(lxWizardButtonWidth, Buttons[kind]->sizeHint().width());
        Buttons[kind]->resize(widths[kind], Buttons[kind]->height());
    }
    // Placement uses the page's visible set as it stands; without a page it uses the Back, Next
    // and Cancel of the empty bar.
    const TlxWizardButtonSet visible =
        m_activePage ? m_activePage->VisibleButtons() : TlxWizardButtonSet{bkBack, bkNext, bkCancel};
    const auto places = LayoutWizardButtons(rect(), m_buttonBarHeight, visible, widths);
    for (int kind = 0; kind < lxWizardButtonCount; ++kind) {
        if (places[kind])
            Buttons[kind]->setGeometry(*places[kind]);
    }
}

QSize TlxWizard::RequiredSize(QSize Size, QSize Limit)
{
    // Each page is tried at the size it would have in a wizard of Size; what it is short of is added,
    // and the pages are tried again, as a wider page may wrap its texts into fewer lines.
    for (int round = 0; round < 6; ++round) {
        QSize grow(0, 0);
        for (int i = 0; i < m_pages.Count(); ++i) {
            TlxWizardCustomPage *page = m_pages[i];
            const int bar = page->VisibleButtons().isEmpty() ? 0 : lxWizardBarHeight;
            // Each page is tried at Size less its own bar, the height it would get when active.
            page->setGeometry(0, 0, Size.width(), Size.height() - bar);
            page->Realign();
            grow = grow.expandedTo(page->ShortOfRoom());
        }
        // Size grows by the largest shortfall of any page but never past Limit, and never shrinks,
        // since Limit is first widened to Size. Example: Size 492×356 and one page 40 short in
        // width give 532×356 for the next round; there are six rounds at most.
        const QSize next = (Size + grow).boundedTo(Limit.expandedTo(Size));
        if (next == Size)
            break;
        Size = next;
    }
    // The trial left the pages at trial sizes; this puts them back at the wizard's real size.
    RealignPages();
    return Size;
}

void TlxWizard::GrowWindowToFitPages()
{
    QWidget *form = window();
    // Activating the window's layout first makes the wizard's size current before it is compared
    // with the window's.
    if (QLayout *own = form->layout())
        own->activate();
    // What the window adds around the wizard (nothing in the program's wizards) stays as it is.
    const QSize around = form->size() - size();
    QSize limit(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen *screen = form->screen())
        limit = screen->availableGeometry().size().shrunkBy(WindowFrameMargins(form)) - around;
    const QSize needed = RequiredSize(size(), limit);
    if (needed == size())
        return;
    form->resize(needed + around);
    if (form->isVisible())
        KeepWindowOnScreen(form);
}

void TlxWizard::AdjustClientRect(QRect &rect) const
{
    // Bars of 25 pixels or less take no room, which matches the 26-pixel threshold in
    // LayoutWizardButtons and paintEvent.
    if (m_buttonBarHeight > 25)
        rect.setBottom(rect.bottom() - m_buttonBarHeight);
}

void TlxWizard::RealignPages()
{
    QRect area = rect();
    AdjustClientRect(area);
    // A hidden page gets its resize event only when shown; realign it now so its free area is right.
    for (int i = 0; i < m_pages.Count(); ++i) {
        m_pages[i]->setGeometry(area);
        m_pages[i]->Realign();
    }
}

QColor TlxWizard::Color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Window);
}

void TlxWizard::SetColor(const QColor &color)
{
    m_color = color;
    // The widget is marked opaque only for a fully opaque colour; otherwise Qt must paint what
    // lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, Color().alpha() == 255);
    update();
}

void TlxWizard::SetImageSmall(const QPixmap &picture)
{
    m_imageSmall = picture;
    ImageChanged();
}

void TlxWizard::SetImageBig(const QPixmap &picture)
{
    SetImageBig(picture, {});
}

void TlxWizard::SetImageBig(const QPixmap &picture, TImageRenderer renderer)
{
    m_imageBig = picture;
    m_imageBigRenderer = std::move(renderer);
    m_imageBigShown = QPixmap();
    ImageChanged();
}

QPixmap TlxWizard::ImageBigAt(QSize size, qreal devicePixelRatio) const
{
    if (m_imageBig.isNull() || size.isEmpty())
        return {};
    // Sizes are in logical pixels and the picture is rendered in device pixels. Example: 164×314
    // at a ratio of 1.5 gives 246×471.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    // The last rendering is cached and reused while the pixel size stays the same; SetImageBig
    // empties the cache.
    if (!m_imageBigShown.isNull() && m_imageBigShown.size() == pixels)
        return m_imageBigShown;
    QPixmap shown;
    if (m_imageBigRenderer)
        shown = m_imageBigRenderer(pixels);
    // When the renderer is missing, fails or returns another size, the stored picture is scaled
    // instead, without keeping its proportion.
    if (shown.isNull() || shown.size() != pixels)
        shown = m_imageBig.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(devicePixelRatio);
    m_imageBigShown = shown;
    return shown;
}

void TlxWizard::ImageChanged()
{
    // The header's height follows the small picture, so the pages' free areas move with it.
    for (int i = 0; i < m_pages.Count(); ++i)
        m_pages[i]->Realign();
    if (m_activePage)
        m_activePage->update();
}

void TlxWizard::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    const QColor fill = Color();
    // A fully transparent colour leaves the area unpainted.
    if (fill.alpha() != 0)
        canvas.fillRect(rect(), fill);
    // The etched line marks the top edge of the button bar.
    if (m_buttonBarHeight >= 26)
        drawEtchedLine(canvas, palette(), 0, width() - 1, height() - m_buttonBarHeight);
}

void TlxWizard::resizeEvent(QResizeEvent *e)
{
    // The buttons hang from the bar's top edge, so both they and the pages follow the new size.
    LayoutButtons();
    RealignPages();
    QWidget::resizeEvent(e);
}

void TlxWizard::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A wizard shown before Loaded was called loads itself at that point.
    if (m_loading)
        Loaded();
}
