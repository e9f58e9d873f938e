/*
 * Edits the project's settings in three tabs, plus the font-and-colour picker that the styles tab
 * opens. The constructor builds the widgets and ends with FormCreate, which copies the settings
 * into them and into StyleFonts. The style buttons change only StyleFonts, through one shared
 * TFontColorDialog. On OK, btnOKClick snapshots the settings, writes every field of the first two
 * tabs and saves; if saving fails the snapshot goes back and the dialog stays open. The categories
 * frame is initialised in FormCreate and finalised once: on close through done, or else in the
 * destructor.
 */
#include "workspace/dialogs/ProjectOptions.h"

#include "store/DataFile.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/dialogs/EditCategoriesFrame.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Stored sex 0 gives item 2 ("Male") and 1 gives item 1 ("Female"). Any other value, 2 included,
// gives item 0 ("Unknown").
int SexToItem(int sex) { return sex == 0 ? 2 : sex == 1 ? 1 : 0; }
// The reverse mapping: item 0 gives 2, 1 gives 1 and 2 gives 0. An item outside 0..2 falls back to
// 2, the unknown sex.
int ItemToSex(int item) { return item == 0 ? 2 : item == 1 ? 1 : item == 2 ? 0 : 2; }

// ---------------------------------------------------------------------------------------------------------
// TFontColorDialog

TFontColorDialog::TFontColorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(tr("Font"));
    // The font dialog is embedded as a plain child widget. It has no buttons of its own and is
    // non-native, so it can sit inside this dialog above the colour row.
    FontPicker = new QFontDialog(this);
    FontPicker->setObjectName(QStringLiteral("FontPicker"));
    FontPicker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FontPicker->setWindowFlags(Qt::Widget);
    btnColor = new QPushButton(tr("Colo&r..."), this);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    pnlColor = new QLabel(this);
    pnlColor->setObjectName(QStringLiteral("pnlColor"));
    pnlColor->setFixedSize(40, 20);
    pnlColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlColor->setAutoFillBackground(true);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Uses the ChooseColor hook when it is set, otherwise a non-native colour dialog started at
    // the current colour. A cancelled or invalid choice leaves the colour as it was.
    connect(btnColor, &QPushButton::clicked, this, guard([this] {
                const QColor current = TColorToQColor(FColor);
                std::optional<QColor> chosen;
                if (ChooseColor) {
                    chosen = ChooseColor(current);
                } else {
                    QColorDialog dialog(current, this);
                    dialog.setOption(QColorDialog::DontUseNativeDialog);
                    if (dialog.exec() == QDialog::Accepted)
                        chosen = dialog.selectedColor();
                }
                if (chosen && chosen->isValid())
                    SetColor(QColorToTColor(*chosen));
            }));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FontPicker, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Color :"), this));
    bottom->addWidget(pnlColor);
    bottom->addWidget(btnColor);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

void TFontColorDialog::SetColor(TColor color)
{
    // The swatch shows the colour through its Window palette role, which is painted because the
    // label fills its background.
    FColor = color;
    QPalette pal = pnlColor->palette();
    pal.setColor(QPalette::Window, TColorToQColor(color));
    pnlColor->setPalette(pal);
}

namespace {
// What the font dialog can show and change of a font.
bool sameLook(const QFont &a, const QFont &b)
{
    // Compares only the six attributes the picker offers. Two fonts that differ in anything else
    // count as the same look.
    return a.family() == b.family() && a.pointSize() == b.pointSize() && a.bold() == b.bold()
        && a.italic() == b.italic() && a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}
} // namespace

TWFFont TFontColorDialog::Font() const
{
    // A font the user left alone keeps its own name: the dialog shows the family the system substitutes
    // for a missing one, which is not what the document asked for.
    if (sameLook(FontPicker->currentFont(), FShown)) {
        // Every other field of the document's font is kept as it was; only the colour is taken
        // from the dialog.
        TWFFont font = FOriginal;
        font.Color = FColor;
        return font;
    }
    // Changed in the picker: the font is rebuilt from the picker's font plus the chosen colour.
    return TWFFont::FromQFont(FontPicker->currentFont(), FColor);
}

void TFontColorDialog::SetFont(const TWFFont &font)
{
    FOriginal = font;
    // Shown under the family actually used, so its styles (bold among them) are offered and kept.
    QFont shown = font.ToQFont();
    shown.setFamily(QFontInfo(shown).family());
    FontPicker->setCurrentFont(shown);
    // Read back from the picker rather than taken from shown, so Font compares against what the
    // picker actually holds after setting it.
    FShown = FontPicker->currentFont();
    SetColor(font.Color);
}

// ---------------------------------------------------------------------------------------------------------
// TfrmProjectOptions

namespace {
// The widgets of one person's group box. The constructor copies them into its own fields.
struct PersonBox {
    QGroupBox *box;
    QLineEdit *given, *surname, *knownAs;
    QComboBox *sex;
    TFlexEdit *birth, *death;
    QLabel *deathLabel;
};

// Each object name ends in n: with n = 1 the box is "boxIndiv1", the given-name edit
// "txtGivenName1" and the sex drop-down "cbxSex1". Every widget is a child of the group box.
PersonBox personBox(QWidget *parent, const QString &caption, int n)
{
    PersonBox p{};
    p.box = new QGroupBox(caption, parent);
    p.box->setObjectName(QStringLiteral("boxIndiv%1").arg(n));
    auto edit = [&](const char *name) {
        auto *box = new QLineEdit(p.box);
        box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(n));
        return box;
    };
    auto date = [&](const char *name) {
        auto *box = new TFlexEdit(p.box);
        box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(n));
        box->SetInputFormats({ffDate});
        box->SetForceContinuous(false);
        return box;
    };
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, p.box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    p.given = edit("txtGivenName");
    p.surname = edit("txtSurname");
    p.knownAs = edit("txtKnownAs");
    p.sex = new QComboBox(p.box);
    p.sex->setObjectName(QStringLiteral("cbxSex%1").arg(n));
    // The item order is the one that SexToItem and ItemToSex map to and from.
    p.sex->addItems({QObject::tr("Unknown"), QObject::tr("Female"), QObject::tr("Male")});
    p.birth = date("txtBirthdate");
    p.death = date("txtDeathdate");
    // Only the death-date label is returned, so that grpHistoryAboutClick can hide it with its
    // box; the other labels are never touched again.
    p.deathLabel = label(QObject::tr("Death Date :"));
    // The names share their rows two by two; each date has a row of its own as wide as the box, since
    // the long date with its weekday and qualifier needs the room ("Calculated Wednesday, 30 September").
    auto *grid = new QGridLayout(p.box);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(QObject::tr("Given Name(s) :")), 0, 0);
    grid->addWidget(p.given, 0, 1);
    grid->addWidget(label(QObject::tr("Surname :")), 0, 2);
    grid->addWidget(p.surname, 0, 3);
    grid->addWidget(label(QObject::tr("Known As :")), 1, 0);
    grid->addWidget(p.knownAs, 1, 1);
    grid->addWidget(label(QObject::tr("Sex :")), 1, 2);
    grid->addWidget(p.sex, 1, 3);
    grid->addWidget(label(QObject::tr("Birthdate :")), 2, 0);
    grid->addWidget(p.birth, 2, 1, 1, 3);
    grid->addWidget(p.deathLabel, 3, 0);
    grid->addWidget(p.death, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return p;
}

// The settings the first two tabs write, kept so a failed store can put memory back as it was.
struct ConfigSnapshot {
    THistoryType HistoryType;
    QString KnownAs, GivenName, Surname, KnownAs2, GivenName2, Surname2;
    uint8_t Sex, Sex2;
    TFlexDate Birthdate, Deathdate, Birthdate2, Deathdate2;
    TWFFont Fonts[5];

    // Copies the fonts in the same order that configFonts and StyleFonts use.
    explicit ConfigSnapshot(const TWFConfig &c)
        : HistoryType(c.HistoryType), KnownAs(c.KnownAs), GivenName(c.GivenName), Surname(c.Surname),
          KnownAs2(c.KnownAs2), GivenName2(c.GivenName2), Surname2(c.Surname2), Sex(c.Sex), Sex2(c.Sex2),
          Birthdate(c.Birthdate), Deathdate(c.Deathdate), Birthdate2(c.Birthdate2), Deathdate2(c.Deathdate2),
          Fonts{c.DocumentTitleFont, c.ChapterTitleFont, c.TopicTitleFont, c.TopicDateFont, c.NormalTextFont}
    {
    }
    // Writes the fields back directly, history type included, without going through
    // SetHistoryType.
    void Restore(TWFConfig &c) const
    {
        c.HistoryType = HistoryType;
        c.KnownAs = KnownAs, c.GivenName = GivenName, c.Surname = Surname;
        c.KnownAs2 = KnownAs2, c.GivenName2 = GivenName2, c.Surname2 = Surname2;
        c.Sex = Sex, c.Sex2 = Sex2;
        c.Birthdate = Birthdate, c.Deathdate = Deathdate, c.Birthdate2 = Birthdate2, c.Deathdate2 = Deathdate2;
        c.DocumentTitleFont = Fonts[0], c.ChapterTitleFont = Fonts[1], c.TopicTitleFont = Fonts[2];
        c.TopicDateFont = Fonts[3], c.NormalTextFont = Fonts[4];
    }
};

// Pointers in tag order 0 to 4, the order of lblStyles and StyleFonts. FormCreate reads the fonts
// through them and btnOKClick writes through them.
std::array<TWFFont *, 5> configFonts(TWFConfig &c)
{
    return {&c.DocumentTitleFont, &c.ChapterTitleFont, &c.TopicTitleFont, &c.TopicDateFont, &c.NormalTextFont};
}
} // namespace

TfrmProjectOptions::TfrmProjectOptions(TWFDataFile *dataFile, TTopicListOps *topicList, QWidget *parent)
    : QDialog(parent), DataFile(dataFile)
{
    setObjectName(QStringLiteral("frmProjectOptions"));
    setWindowTitle(tr("Wrenfold Project Options"));
    setProperty("helpContext", HelpContexts::ProjectOptions);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Names and dates.
    pageNamesAndDates = new QWidget(PageControl);
    pageNamesAndDates->setObjectName(QStringLiteral("pageNamesAndDates"));
    grpHistoryAbout = new QGroupBox(tr(" This is a history about "), pageNamesAndDates);
    grpHistoryAbout->setObjectName(QStringLiteral("grpHistoryAbout"));
    // Button ids 0, 1 and 2 are the column numbers. FormCreate and btnOKClick use them directly as
    // history-type values.
    grpHistoryAboutItems = new QButtonGroup(grpHistoryAbout);
    {
        auto *row = new QGridLayout(grpHistoryAbout);
        row->setContentsMargins(8, 2, 8, 4);
        int column = 0;
        for (const QString &caption : {tr("&Myself"), tr("Another &Individual"), tr("A &Family")}) {
            auto *button = new QRadioButton(caption, grpHistoryAbout);
            grpHistoryAboutItems->addButton(button, column);
            row->addWidget(button, 0, column++);
        }
    }
    connect(grpHistoryAboutItems, &QButtonGroup::idClicked, this, guard([this] { grpHistoryAboutClick(); }));
    const PersonBox p1 = personBox(pageNamesAndDates, tr(" Individual #1 "), 1);
    // The second box is titled for the family case from the start; grpHistoryAboutClick only
    // retitles the first box and shows or hides the second.
    const PersonBox p2 = personBox(pageNamesAndDates, tr(" Wife "), 2);
    boxIndiv1 = p1.box, txtGivenName1 = p1.given, txtSurname1 = p1.surname, txtKnownAs1 = p1.knownAs;
    cbxSex1 = p1.sex, txtBirthdate1 = p1.birth, txtDeathdate1 = p1.death, lblDeathdate1 = p1.deathLabel;
    boxIndiv2 = p2.box, txtGivenName2 = p2.given, txtSurname2 = p2.surname, txtKnownAs2 = p2.knownAs;
    cbxSex2 = p2.sex, txtBirthdate2 = p2.birth, txtDeathdate2 = p2.death;
    {
        // One person above the other, each as wide as the page.
        auto *layout = new QVBoxLayout(pageNamesAndDates);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(4);
        layout->addWidget(grpHistoryAbout);
        layout->addWidget(boxIndiv1);
        layout->addWidget(boxIndiv2);
        layout->addStretch(1);
    }
    PageControl->addTab(pageNamesAndDates, tr("&Names and Dates"));

    // Styles.
    tabStyles = new QWidget(PageControl);
    tabStyles->setObjectName(QStringLiteral("tabStyles"));
    {
        auto *grid = new QGridLayout(tabStyles);
        const char *const captions[5] = {"Document Title", "Chapter Title", "Topic Title", "Topic Date", "Normal Text"};
        // Each button names the style it changes and has a key of its own; none takes N, S or C, the
        // keys of the tabs.
        const char *const buttonCaptions[5] = {"Change &Document Title Font", "Change C&hapter Title Font",
                                               "Change &Topic Title Font", "Change Topic D&ate Font",
                                               "Change Normal Te&xt Font"};
        const char *const buttonNames[5] = {"btnStylesDocumentTitle", "btnStylesChapterTitle", "btnStylesTopicTitle",
                                            "btnStylesTopicDate", "btnStylesNormalText"};
        QPushButton **buttons[5] = {&btnStylesDocumentTitle, &btnStylesChapterTitle, &btnStylesTopicTitle,
                                    &btnStylesTopicDate, &btnStylesNormalText};
        for (int tag = 0; tag < 5; ++tag) {
            auto *label = new QLabel(tr(captions[tag]), tabStyles);
            label->setObjectName(QStringLiteral("lblStyle%1").arg(tag));
            label->setMinimumHeight(40);
            lblStyles[size_t(tag)] = label;
            auto *button = new QPushButton(tr(buttonCaptions[tag]), tabStyles);
            button->setObjectName(QString::fromLatin1(buttonNames[tag]));
            // The tag is read back by btnStylesChangeFontClick to find the label and the font the
            // button stands for.
            button->setProperty("Tag", tag);
            *buttons[tag] = button;
            connect(button, &QPushButton::clicked, this, guard([this, button] { btnStylesChangeFontClick(button); }));
            grid->addWidget(label, tag, 0);
            grid->addWidget(button, tag, 1, Qt::AlignVCenter); // all as wide as the widest
        }
        grid->setColumnStretch(0, 1);
        grid->setRowStretch(5, 1);
    }
    PageControl->addTab(tabStyles, tr("&Styles"));
    // One font dialog, reused by all five buttons; SetFont refills it before each use.
    FontDialog = new TFontColorDialog(this);

    // Categories.
    pageCategories = new QWidget(PageControl);
    pageCategories->setObjectName(QStringLiteral("pageCategories"));
    frameEditCategories = new TframeEditCategories(pageCategories);
    // The frame gets its data before FormCreate calls Initialize on it.
    frameEditCategories->DataFile = dataFile;
    frameEditCategories->TopicList = topicList;
    (new QVBoxLayout(pageCategories))->addWidget(frameEditCategories);
    PageControl->addTab(pageCategories, tr("&Categories"));

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, guard([this] {
                if (btnOKClick())
                    accept();
            }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setFixedSize(549, 434);
    // Runs last because it fills the widgets created above.
    FormCreate();
}

TfrmProjectOptions::~TfrmProjectOptions()
{
    // Covers a dialog destroyed without closing; the FDestroyed flag keeps Finalize from running
    // twice.
    guarded([this] { FormDestroy(); });
}

// Returns -1 when no button is checked.
int TfrmProjectOptions::HistoryAboutIndex() const { return grpHistoryAboutItems->checkedId(); }

void TfrmProjectOptions::SetHistoryAboutIndex(int index)
{
    // An id with no button, such as a stored type outside 0..2, leaves whatever was checked
    // before.
    if (QAbstractButton *button = grpHistoryAboutItems->button(index))
        button->setChecked(true);
}

void TfrmProjectOptions::ShowStyle(int tag)
{
    // The sample label takes the style's font and paints its text in that font's colour.
    QLabel *label = lblStyles[size_t(tag)];
    const TWFFont &font = StyleFonts[size_t(tag)];
    label->setFont(font.ToQFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, font.ToQColor());
    label->setPalette(pal);
}

void TfrmProjectOptions::FormCreate()
{
    // Without a project or settings, the fields stay empty and StyleFonts keeps its defaults. The
    // samples are still drawn and the categories frame is still initialised.
    if (DataFile && DataFile->Config()) {
        TWFConfig &c = *DataFile->Config();
        SetHistoryAboutIndex(int(c.HistoryType));
        txtGivenName1->setText(c.GivenName);
        txtSurname1->setText(c.Surname);
        txtKnownAs1->setText(c.KnownAs);
        cbxSex1->setCurrentIndex(SexToItem(c.Sex));
        txtBirthdate1->SetDate(c.Birthdate);
        txtDeathdate1->SetDate(c.Deathdate);
        txtGivenName2->setText(c.GivenName2);
        txtSurname2->setText(c.Surname2);
        txtKnownAs2->setText(c.KnownAs2);
        cbxSex2->setCurrentIndex(SexToItem(c.Sex2));
        txtBirthdate2->SetDate(c.Birthdate2);
        txtDeathdate2->SetDate(c.Deathdate2);
        const std::array<TWFFont *, 5> fonts = configFonts(c);
        for (size_t i = 0; i < fonts.size(); ++i)
            StyleFonts[i] = *fonts[i];
    }
    for (int tag = 0; tag < 5; ++tag)
        ShowStyle(tag);
    // Runs after loading, so titles and visibility match the stored type. With nothing checked the
    // boxes stay as built, both shown.
    grpHistoryAboutClick();
    frameEditCategories->Initialize();
    // Long dates show from their start.
    for (TFlexEdit *box : {txtBirthdate1, txtDeathdate1, txtBirthdate2, txtDeathdate2})
        box->setCursorPosition(0);
    PageControl->setCurrentIndex(0);
}

void TfrmProjectOptions::grpHistoryAboutClick()
{
    // 0 (Myself) hides the death date and the second person, 1 (Individual) shows the death date
    // only, and 2 (Family) shows both people.
    switch (HistoryAboutIndex()) {
    case 0:
        boxIndiv1->setTitle(tr(" Myself "));
        lblDeathdate1->hide();
        txtDeathdate1->hide();
        boxIndiv2->hide();
        break;
    case 1:
        boxIndiv1->setTitle(tr(" Individual "));
        lblDeathdate1->show();
        txtDeathdate1->show();
        boxIndiv2->hide();
        break;
    case 2:
        boxIndiv1->setTitle(tr(" Husband "));
        lblDeathdate1->show();
        txtDeathdate1->show();
        boxIndiv2->show();
        break;
    default:
        break;
    }
}

void TfrmProjectOptions::btnStylesChangeFontClick(QPushButton *button)
{
    // A missing button or a tag outside 0..4 is ignored.
    const int tag = button ? button->property("Tag").toInt() : -1;
    if (tag < 0 || tag >= 5)
        return;
    FontDialog->SetFont(StyleFonts[size_t(tag)]);
    // Cancel leaves the style untouched. An accepted font changes only StyleFonts and its sample;
    // the settings change on OK.
    if (FontDialog->exec() != QDialog::Accepted)
        return;
    StyleFonts[size_t(tag)] = FontDialog->Font();
    ShowStyle(tag);
}

bool TfrmProjectOptions::btnOKClick()
{
    // With no project there is nothing to store, so the dialog just closes.
    if (!DataFile || !DataFile->Config())
        return true;
    TWFConfig &c = *DataFile->Config();
    // Taken before any field is written, so a failed save can undo every write below.
    const ConfigSnapshot before(c);
    c.KnownAs = txtKnownAs1->text().trimmed();
    c.GivenName = txtGivenName1->text().trimmed();
    c.Surname = txtSurname1->text().trimmed();
    // Any index outside 0..2 leaves the stored sex unchanged.
    if (cbxSex1->currentIndex() >= 0 && cbxSex1->currentIndex() <= 2)
        c.Sex = uint8_t(ItemToSex(cbxSex1->currentIndex()));
    c.Birthdate = txtBirthdate1->Date;
    // The death date is stored even when its box is hidden for the "Myself" type.
    c.Deathdate = txtDeathdate1->Date;
    c.KnownAs2 = txtKnownAs2->text().trimmed();
    c.GivenName2 = txtGivenName2->text().trimmed();
    c.Surname2 = txtSurname2->text().trimmed();
    if (cbxSex2->currentIndex() >= 0 && cbxSex2->currentIndex() <= 2)
        c.Sex2 = uint8_t(ItemToSex(cbxSex2->currentIndex()));
    c.Birthdate2 = txtBirthdate2->Date;
    c.Deathdate2 = txtDeathdate2->Date;
    const int type = HistoryAboutIndex();
    // With no type checked (-1) the stored history type is kept.
    if (type >= htMyself && type <= htFamily)
        c.SetHistoryType(THistoryType(type));
    const std::array<TWFFont *, 5> fonts = configFonts(c);
    for (size_t i = 0; i < fonts.size(); ++i)
        *fonts[i] = StyleFonts[i];
    if (!c.Save()) {
        // Nothing reached the file; memory goes back too, so Cancel still means nothing was changed.
        before.Restore(c);
        UiPrompts::instance().message(this, QMessageBox::Warning, windowTitle(),
                                      tr("The project options could not be stored."), QMessageBox::Ok);
        return false;
    }
    // Repaints the parent so it shows the new names and fonts.
    if (parentWidget())
        parentWidget()->update();
    return true;
}

void TfrmProjectOptions::FormDestroy()
{
    // Both done and the destructor call this; only the first call finalises the categories frame.
    if (FDestroyed)
        return;
    FDestroyed = true;
    frameEditCategories->Finalize();
}

void TfrmProjectOptions::done(int result)
{
    // Closes first, then finalises the categories, for OK and Cancel alike.
    QDialog::done(result);
    guarded([this] { FormDestroy(); });
}
