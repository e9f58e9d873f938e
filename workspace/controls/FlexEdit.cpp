#include "workspace/controls/FlexEdit.h"

#include "store/FlexDatesText.h"
#include "workspace/app/ErrorReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

namespace {

QString longAgeText(const TFlexAge &age)
{
    return FlexAgeToText(age, true, true, false);
}

QString longAgesText(const TFlexAgeRange &ages)
{
    return FlexAgeRangeToText(ages, true, true, false);
}

// A button that closes or cancels its window: leaving an unreadable box for it must always work.
bool isCancelButton(const QWidget *w)
{
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    if (!button)
        return false;
    if (button->property("wfCancelButton").toBool())
        return true;
    if (const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget())) {
        const auto role = box->buttonRole(const_cast<QAbstractButton *>(button));
        return role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::DestructiveRole;
    }
    return false;
}

} // namespace

TFlexValidation ValidateFlexText(const QString &text, TFlexFormats inputFormats, bool forceContinuous)
{
    TFlexValidation result;
    if (inputFormats.isEmpty()) {
        result.Valid = true;
        return result;
    }
    bool error = false;
    if (inputFormats.contains(ffAge)) {
        const TFlexAge age = TextToFlexAge(text, error);
        if (!error) {
            result.HasAge = true;
            result.Age = age;
            result.CanonicalText = longAgeText(age);
            result.OutputFormats = result.OutputFormats.with(ffAge);
        }
    }
    if (inputFormats.contains(ffDate)) {
        const TFlexDate date = TextToFlexDate(text, error);
        if (!error) {
            result.HasDate = true;
            result.Date = date;
            result.CanonicalText = FlexDateToText(date, true, true);
            result.OutputFormats = result.OutputFormats.with(ffDate);
        }
    }
    if (inputFormats.contains(ffAges)) {
        TFlexAgeRange ages = TextToFlexAgeRange(text, error);
        if (!error) {
            if (forceContinuous)
                MakeFlexAgeRangeContinuous(ages);
            result.HasAges = true;
            result.Ages = ages;
            result.CanonicalText = longAgesText(ages);
            result.OutputFormats = result.OutputFormats.with(ffAges);
        }
    }
    if (inputFormats.contains(ffDates)) {
        TFlexDateRange dates = TextToFlexDateRange(text, error);
        if (!error) {
            if (forceContinuous)
                MakeFlexDateRangeContinuous(dates);
            result.HasDates = true;
            result.Dates = dates;
            result.CanonicalText = FlexDateRangeToText(dates, true, true);
            result.OutputFormats = result.OutputFormats.with(ffDates);
        }
    }
    result.Valid = !result.OutputFormats.isEmpty();
    return result;
}

bool FlexEditShowsRed(bool redNow, const QString &text, int caretPosition, bool valid)
{
    const bool afterBlank = caretPosition > 0 && caretPosition <= text.size() && text.at(caretPosition - 1).isSpace();
    if (!redNow && !afterBlank)
        return redNow;
    return !valid;
}

// ---------------------------------------------------------------------------------------------------------

TFlexEdit::TFlexEdit(QWidget *parent) : QLineEdit(parent)
{
    // Every change of the text is read again; only the user's own edits fire OnChange, after the
    // text has been read, so handlers see the new value. Qt announces a user's edit before the
    // change itself: the edit is read there and not again when the change follows.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &edited) {
        m_heldOnce = false;
        m_codeText.reset();
        guarded([&] {
            Validate(false);
            m_readEdit = edited;
            if (OnChange)
                OnChange(this);
        });
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &changed) {
        const bool alreadyRead = m_readEdit && *m_readEdit == changed;
        m_readEdit.reset();
        if (!alreadyRead)
            guarded([this] { TextChanged(); });
    });
}

void TFlexEdit::SetInputFormats(TFlexFormats formats)
{
    m_inputFormats = formats;
    if (!formats.contains(ffDate))
        Date = ClearedFlexDate();
    if (!formats.contains(ffDates))
        Dates = ClearedFlexDateRange();
    if (!formats.contains(ffAge))
        ClearFlexAge(Age);
    if (!formats.contains(ffAges))
        ClearFlexAgeRange(Ages);
    ValidateWithBeep();
}

void TFlexEdit::SetDate(const TFlexDate &date)
{
    Date = date;
    SetTextByCode(FlexDateToText(date, true, true), ffDate);
    m_valid = true;
}

void TFlexEdit::SetDates(const TFlexDateRange &range)
{
    Dates = range;
    SetTextByCode(FlexDateRangeToText(range, true, true), ffDates);
    m_valid = true;
}

void TFlexEdit::SetAges(const TFlexAgeRange &range)
{
    Ages = range;
    SetTextByCode(longAgesText(range), ffAges);
    m_valid = true;
}

void TFlexEdit::SetTextByCode(const QString &text, TFlexFormat kind)
{
    m_heldOnce = false;
    m_codeText = text;
    m_codeKind = kind;
    setText(text); // textChanged reads it again; textEdited does not fire
}

void TFlexEdit::TextChanged()
{
    Validate(false);
}

void TFlexEdit::Validate(bool reformat)
{
    TFlexValidation v = ValidateFlexText(text(), m_inputFormats, m_forceContinuous);
    // The text code wrote for a value stands for that value as it was set, also where the text reads
    // as another value: the box holds it, valid, and nothing rewrites it.
    const bool codeValue = m_codeText && *m_codeText == text() && m_inputFormats.contains(m_codeKind);
    if (codeValue) {
        v.Valid = true;
        v.OutputFormats = v.OutputFormats.with(m_codeKind);
        v.CanonicalText = text();
        v.HasDate = v.HasDate && m_codeKind != ffDate;
        v.HasDates = v.HasDates && m_codeKind != ffDates;
        v.HasAges = v.HasAges && m_codeKind != ffAges;
    }
    m_valid = v.Valid;
    m_outputFormats = v.OutputFormats;
    if (m_inputFormats.isEmpty())
        return; // nothing is read, and the colour is left alone
    if (v.HasAge)
        Age = v.Age;
    if (v.HasDate)
        Date = v.Date;
    if (v.HasAges)
        Ages = v.Ages;
    if (v.HasDates)
        Dates = v.Dates;
    if (reformat && m_valid && text() != v.CanonicalText)
        setText(v.CanonicalText); // reads again, without reformatting
    const bool red = FlexEditShowsRed(m_red, text(), cursorPosition(), m_valid);
    if (red != m_red) {
        m_red = red;
        ApplyColour();
    }
}

bool TFlexEdit::ValidateWithBeep()
{
    Validate(true);
    if (!m_valid) {
        // A check that refuses the text shows it at once, whatever was typed last: while typing, red waits
        // for a finished word, but a single word is never followed by a blank, and the beep alone is
        // silent on many machines.
        if (!m_red) {
            m_red = true;
            ApplyColour();
        }
        QApplication::beep();
    }
    return m_valid;
}

void TFlexEdit::ApplyColour()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, m_red ? QColor(Qt::red) : QApplication::palette(this).color(QPalette::Text));
    setPalette(pal);
}

void TFlexEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Another window or a pop-up menu taking the focus does not leave the box.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    guarded([this] {
        if (ValidateWithBeep() || !isVisible()) {
            m_heldOnce = false;
            if (OnExit)
                OnExit(this);
            return;
        }
        // The text does not read: take the focus back, once for this text, and never from a
        // button that cancels the window.
        QWidget *next = QApplication::focusWidget();
        if (m_heldOnce || m_holdPending || !next || isCancelButton(next))
            return;
        m_heldOnce = true;
        m_holdPending = true;
        QTimer::singleShot(0, this, [this] {
            m_holdPending = false;
            if (isVisible() && isEnabled() && window()->isActiveWindow() && !hasFocus() &&
                !isCancelButton(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
        });
    });
}
