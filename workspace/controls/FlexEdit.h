#pragma once
// An edit box for flexible dates and ages typed as free text (5 May 1950, abt 1950, 1950 to 1955,
// about 30 years). It reads the text as the user types, turns it red when it stops reading after a
// finished word or when a check refuses it (leaving the box, the form's Save or Apply), rewrites it in
// the long form when the user leaves, and holds the user in the box once while the text does not read.
//
// Like the other input controls, its change event fires for the user's edits only: values set by
// code (SetDate, SetDates, SetAges, a reformat) never fire OnChange, so forms can load values
// without their handlers running. A value set by code stays what it was until the user edits the
// text: reading its own text again never replaces it.

#include "store/FlexDates.h"
#include "store/FlexDatesAges.h"

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

enum TFlexFormat : uint8_t { ffDate = 0, ffAge = 1, ffDates = 2, ffAges = 3 };

class TFlexFormats
{
public:
    constexpr TFlexFormats() = default;
    constexpr TFlexFormats(std::initializer_list<TFlexFormat> formats)
    {
        for (TFlexFormat f : formats)
            m_bits |= uint8_t(1u << f);
    }
    constexpr bool contains(TFlexFormat f) const { return (m_bits >> f) & 1u; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TFlexFormats with(TFlexFormat f) const
    {
        TFlexFormats s = *this;
        s.m_bits |= uint8_t(1u << f);
        return s;
    }
    constexpr bool operator==(const TFlexFormats &) const = default;

private:
    uint8_t m_bits = 0;
};

// The outcome of reading a text as the kinds in inputFormats, tried in the order ffAge, ffDate, ffAges,
// ffDates. Each kind that reads adds itself to OutputFormats and sets its value; the canonical text is
// that of the last kind that read. No input formats: valid, nothing read.
struct TFlexValidation {
    bool Valid = false;
    TFlexFormats OutputFormats;
    QString CanonicalText;
    bool HasDate = false, HasDates = false, HasAge = false, HasAges = false;
    TFlexDate Date;
    TFlexDateRange Dates;
    TFlexAge Age;
    TFlexAgeRange Ages;
};
TFlexValidation ValidateFlexText(const QString &text, TFlexFormats inputFormats, bool forceContinuous);

// The colour rule: a box's colour is looked at again only when it is red now or the character just
// before the caret is a blank (a word was just finished). Returns whether the text is red afterwards.
bool FlexEditShowsRed(bool redNow, const QString &text, int caretPosition, bool valid);

class TFlexEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TFlexEdit(QWidget *parent = nullptr);

    TFlexFormats InputFormats() const { return m_inputFormats; }
    void SetInputFormats(TFlexFormats formats);
    TFlexFormats OutputFormats() const { return m_outputFormats; }
    bool ForceContinuous() const { return m_forceContinuous; }
    void SetForceContinuous(bool value) { m_forceContinuous = value; }
    bool Valid() const { return m_valid; }
    // Whether the text shows in the error colour.
    bool IsRed() const { return m_red; }

    // The last values read or set.
    TFlexDate Date;
    TFlexDateRange Dates;
    TFlexAge Age;
    TFlexAgeRange Ages;

    void SetDate(const TFlexDate &date);
    void SetDates(const TFlexDateRange &range);
    void SetAges(const TFlexAgeRange &range);

    void Validate(bool reformat);
    // Validate with the long form; a text that does not read turns red at once and beeps.
    bool ValidateWithBeep();

    // Fires after the user changed the text (typing, pasting, cutting, undo).
    std::function<void(QObject *sender)> OnChange;
    // Fires when the focus leaves the box with a text that reads (or a hidden box).
    std::function<void(QObject *sender)> OnExit;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void TextChanged();
    void SetTextByCode(const QString &text, TFlexFormat kind);
    void ApplyColour();

    TFlexFormats m_inputFormats;
    TFlexFormats m_outputFormats;
    bool m_forceContinuous = false;
    bool m_valid = true;
    bool m_red = false;
    // Set when the box took the focus back for its current text; the next leave lets it go, so two
    // boxes can never pass the focus back and forth and the user is never held for good.
    bool m_heldOnce = false;
    bool m_holdPending = false;
    // The text of a user's edit that was read already, until Qt's change notice for it arrives.
    std::optional<QString> m_readEdit;
    // The text code wrote for the value of kind m_codeKind, until the user edits it: while the box
    // shows it, that value is the box's value as it was set.
    std::optional<QString> m_codeText;
    TFlexFormat m_codeKind = ffDate;
};
